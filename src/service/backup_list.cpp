/*
 * Finds the backups of a day folder by the description file in each subdirectory, and deletes a
 * backup from the inside out. Deletion goes on after a failure and reports it at the end, so a
 * false result can leave a partly emptied folder behind.
 */
#include "service/backup_list.h"

#include "core/platform/files.h"
#include "service/backup_naming.h"

#include <system_error>

namespace wz::service {

namespace fs = std::filesystem;

namespace {

// Leaves subdirectories alone and carries on past a file it cannot remove. A directory that cannot
// be opened gives no entries but sets ec, so the result is false.
bool removeFilesOf(const fs::path& dir) {
    bool ok = true;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        if (e.is_directory(ec)) continue;
        if (!fs::remove(e.path(), ec)) ok = false;
    }
    return ok && !ec;
}

} // namespace

std::optional<std::vector<BackupEntry>> listBackups(const fs::path& dayFolder) {
    const auto day = core::resolvePath(dayFolder);
    if (!day || !core::directoryExists(*day)) return std::nullopt;
    std::vector<BackupEntry> out;
    bool anyDirectory = false;
    for (const core::DirEntry& e : core::listDirectory(*day)) {
        if (!e.directory) continue;
        // Noted before the description file is looked for: subdirectories without one give an
        // empty list, not nullopt.
        anyDirectory = true;
        const auto info = core::findEntry(*day / e.name, kMentinfo);
        if (!info || !core::fileExists(*info)) continue;
        out.push_back({e.name, core::readFileBytes(*info, 4096)});
    }
    if (!anyDirectory) return std::nullopt;
    return out;
}

std::string noBackupMessage(const fs::path& dayFolder) {
    return dayFolder.string() + " mentés nem található!";
}

// Files go before their directory because fs::remove takes only empty directories.
bool deleteBackup(const fs::path& folder) {
    std::error_code ec;
    bool ok = true;
    if (auto data = core::findEntry(folder, "DATA")) {
        ok = removeFilesOf(*data) && ok;
        fs::remove(*data, ec);
    }
    ok = removeFilesOf(folder) && ok;
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        const std::string name = e.path().filename().string();
        // A directory with another first letter stays, which keeps the backup folder from being
        // removed and makes the result false.
        if (!e.is_directory(ec) || name.empty() || (name[0] != 'D' && name[0] != 'd')) continue;
        ok = removeFilesOf(e.path()) && ok;
        fs::remove(e.path(), ec);
    }
    fs::remove(folder, ec);
    return ok && !fs::exists(folder, ec);
}

} // namespace wz::service
