#pragma once
// Restoring a backup without ever losing data. The backup is checked first: its description
// says it is complete, it holds an organisation directory, it was taken on this installation,
// it lacks none of the tables the installation keeps, and every table in it is the program's
// own and passes the store's check. Its files are then copied into a staging folder inside the
// main directory; only when all of them are there and synced does a marker say so, and the
// files are moved over the installation's one by one (each move atomic). A restore killed
// before the marker leaves the installation as it was; one killed after it is finished by the
// next start (core/startup/restore_finish.h) or the next restore.
#include "core/rules/messages.h"
#include "core/startup/fimas_copy.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace wz::store {
class Session;
}
namespace wz::core {
struct RunState;
class MainWindowUi;
} // namespace wz::core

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
inline constexpr std::string_view kRestartNeeded =
    "A WZELBOR program most kilép, kérem indítsa újra!";
// Why the backup cannot be restored into the installation at `mainDir`; empty when it can.
std::string backupProblem(const std::filesystem::path& mainDir,
                          const std::filesystem::path& backupFolder);

enum class RestoreOutcome {
    Refused,   // nothing to restore, a damaged or incomplete backup, or a table in use (said)
    Cancelled, // the user said No
    Failed,    // a copy failed: the installation is as it was (said)
    Restored,  // the run must end now (endRunAfterRestore)
};

struct RestoreOptions {
    core::FimasOptions copy;
    // Called before every step that changes a file (tests stop the process there).
    std::function<void()> step;
};

// The whole restore of one backup folder into the installation: checks, the user's
// confirmation, staging and the swap. No table of the installation may be open in this
// process. Every lock is let go before a box is shown.
RestoreOutcome restore(const std::filesystem::path& mainDir,
                       const std::filesystem::path& backupFolder, core::Messages& messages,
                       const RestoreOptions& options = {});

// After a restore the run ends, so that the next start reads the restored state: the user is
// told, and the run is closed down as the menu's exit does.
void endRunAfterRestore(core::RunState& state, store::Session& session, core::MainWindowUi& window,
                        core::Messages& messages);

} // namespace wz::service
