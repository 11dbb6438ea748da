#pragma once
// Restoring a backup without ever losing data. The backup is checked first: its description
// says it is complete and every table in it opens and passes the store's check. Its files are
// then copied into a staging folder inside the main directory; only when all of them are there
// and synced does a marker say so, and the files are moved over the installation's one by one
// (each move atomic). A restore killed before the marker leaves the installation as it was;
// one killed after it is finished by finishInterruptedRestore, which every restore and
// start-up runs first.
#include "core/rules/messages.h"
#include "core/startup/fimas_copy.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace wz::service {

inline constexpr std::string_view kNoSavedDirectories = "Hiányzó mentett alkönyvtár(ak)!";
inline constexpr std::string_view kConfirmRestore =
    "Biztosan visszatölti a megjelölt rendszerállapotot?";
inline constexpr std::string_view kConfirmTitle = "Megerősítés";
inline constexpr std::string_view kRestoreDone = "A visszatöltés kész.";
inline constexpr std::string_view kIncompleteBackup =
    "A mentés hiányos vagy sérült, nem tölthető vissza:\n";
inline constexpr std::string_view kInUseElsewhere =
    "A visszatöltés előtt a többi munkaállomáson lépjen ki a programból! Használatban: ";
inline constexpr std::string_view kStagingName = ".wzvissza";
inline constexpr std::string_view kStagingReady = "KESZ.TXT";

// Why a backup cannot be restored; empty when it can.
std::string backupProblem(const std::filesystem::path& backupFolder);

enum class RestoreOutcome {
    Refused,   // nothing to restore, a damaged or incomplete backup, or a table in use (said)
    Cancelled, // the user said No
    Failed,    // a copy failed: the installation is as it was (said)
    Restored,
};

struct RestoreOptions {
    core::FimasOptions copy;
    // Called before every step that changes a file (tests stop the process there).
    std::function<void()> step;
};

RestoreOutcome runRestore(const std::filesystem::path& mainDir,
                          const std::filesystem::path& backupFolder, core::Messages& messages,
                          const RestoreOptions& options = {});

// Finishes a restore that was stopped after its files were all staged, or throws away a
// staging folder that was never completed. True when a restore was finished.
bool finishInterruptedRestore(const std::filesystem::path& mainDir,
                              const std::function<void()>& step = {});

} // namespace wz::service
