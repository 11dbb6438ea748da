#pragma once
// Taking a backup: the main directory's tables and every organisation directory and DATA
// copied into a backup folder of today's day folder, with its description file. The copy is
// consistent while other workstations write: every table is held open with its readers' lock,
// so no commit lands in the middle of the copy (commits wait for it, then go on).
#include "core/platform/clock.h"
#include "core/rules/messages.h"
#include "core/startup/fimas_copy.h"

#include <filesystem>
#include <string>
#include <vector>

namespace wz::service {

struct BackupRequest {
    std::filesystem::path mainDir;
    std::filesystem::path dayFolder; // the shown location
    core::Date day;                  // the shown date and time
    core::TimeOfDay time;
    std::string drive; // empty for an internal backup
    std::string note;
};

struct BackupResult {
    bool ran = false; // false: nothing to back up (the warning has been shown)
    int failures = 0;
    int listed = 0; // the main directory's D entries
    std::filesystem::path folder;
};

inline constexpr std::string_view kNothingToBackUp = "Nincs mentendő alkönyvtár!";

// The main directory's directories whose names begin with D (either case) and have no
// extension, in listing order.
std::vector<std::string> dEntries(const std::filesystem::path& dir);
// Of those, the ones a backup holds: D followed by a digit, or DATA.
bool savedDirectory(std::string_view name);

// Steps of the backup after the screen has closed the catalogue: copy, describe, report.
BackupResult runBackup(const BackupRequest& request, core::Messages& messages,
                       const core::FimasOptions& options = {});

// The installation a backup was taken on, beside its description file, so that a restore can
// tell another installation's backup.
inline constexpr std::string_view kInstallationFile = "mentazon.txt";
// The installation's identity ("telepazon" of the main directory's "wzelbor.ini"), empty when
// it has none yet.
std::string installationIdentity(const std::filesystem::path& mainDir);

// The patterns copied from each saved directory.
inline constexpr const char* kDirectoryPatterns[] = {"*.dbf", "*.cdx", "wzelbor.*", "f*.txt"};

} // namespace wz::service
