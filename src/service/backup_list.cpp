/*
 * Lists the backups of a day folder, searches them for symbolic links and deletes single backups.
 * Entries are judged by their own status, not by that of a link's target. Listing runs linkIn on a
 * real subdirectory before it reads the description there, and deletion empties the inner
 * directories first, because fs::remove takes only an empty directory.
 */
#include "service/backup_list.h"

#include "core/platform/files.h"
#include "service/backup_naming.h"

#include <system_error>

namespace wz::service {

namespace fs = std::filesystem;

namespace {

// symlink_status describes the entry itself; a missing path or a failed query counts as no link.
bool isLink(const fs::path& p) {
    std::error_code ec;
    return fs::is_symlink(fs::symlink_status(p, ec));
}

bool isRealDirectory(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(fs::symlink_status(p, ec));
}

// The files of the directory and the links in it (as links); directories stay.
bool removeFilesOf(const fs::path& dir) {
    bool ok = true;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        std::error_code one;
        // A link to a directory is not a directory by this status, so it goes on to fs::remove,
        // which deletes just the link.
        if (fs::is_directory(e.symlink_status(one))) continue;
        if (!fs::remove(e.path(), one)) ok = false;
    }
    // When the directory cannot be opened the loop runs zero times and `ok` stays true; only `ec`
    // tells of the failure.
    return ok && !ec;
}

// Removes a directory the backup holds: a link only as a link, a directory with its files.
bool removeSavedDirectory(const fs::path& dir) {
    std::error_code ec;
    if (isLink(dir)) return fs::remove(dir, ec);
    const bool ok = removeFilesOf(dir);
    // removeFilesOf leaves subdirectories, so a nested one makes this call fail and the result
    // false.
    fs::remove(dir, ec);
    return ok && !ec;
}

} // namespace

std::string BackupEntry::state() const {
    // Damage outranks whatever the description says; without damage, an empty description parses
    // as incomplete.
    if (damaged) return "(sérült)";
    return parseMentinfo(mentinfo).state();
}

// Looks at the folder, its entries and the entries of its direct subdirectories, no deeper. The
// link flag is tested before the directory flag, so a linked directory is returned instead of
// being listed.
fs::path linkIn(const fs::path& folder) {
    if (isLink(folder)) return folder;
    for (const core::DirEntry& e : core::listDirectory(folder)) {
        const fs::path p = folder / e.name;
        if (e.link) return p;
        if (!e.directory) continue;
        for (const core::DirEntry& f : core::listDirectory(p))
            if (f.link) return p / f.name;
    }
    return {};
}

std::optional<std::vector<BackupEntry>> listBackups(const fs::path& dayFolder) {
    const auto day = core::resolvePath(dayFolder);
    if (!day || !core::directoryExists(*day)) return std::nullopt;
    std::vector<BackupEntry> out;
    bool anyDirectory = false;
    for (const core::DirEntry& e : core::listDirectory(*day)) {
        if (!e.directory) continue;
        anyDirectory = true;
        BackupEntry b;
        b.folder = e.name;
        const fs::path folder = *day / e.name;
        if (e.link) {
            // Nothing is read through it.
            b.damaged = true;
        } else {
            b.damaged = !linkIn(folder).empty();
            const auto info = core::findEntry(folder, kMentinfo);
            if (info && !isLink(*info) && core::fileExists(*info))
                b.mentinfo = core::readFileBytes(*info, 4096);
        }
        out.push_back(std::move(b));
    }
    // A day folder with nothing but files also gives nullopt, so a returned list holds at least
    // one entry.
    if (!anyDirectory) return std::nullopt;
    return out;
}

std::string noBackupMessage(const fs::path& dayFolder) {
    return dayFolder.string() + " mentés nem található!";
}

bool deleteBackup(const fs::path& folder) {
    std::error_code ec;
    if (isLink(folder)) return fs::remove(folder, ec);
    if (!isRealDirectory(folder)) return false;
    bool ok = true;
    // The call stands before `&& ok`, here and below, so that an earlier failure does not
    // short-circuit the remaining deletions.
    if (auto data = core::findEntry(folder, "DATA")) ok = removeSavedDirectory(*data) && ok;
    ok = removeFilesOf(folder) && ok;
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        const std::string name = e.path().filename().string();
        std::error_code one;
        if (!fs::is_directory(e.symlink_status(one)) || name.empty() ||
            (name[0] != 'D' && name[0] != 'd'))
            continue;
        ok = removeSavedDirectory(e.path()) && ok;
    }
    fs::remove(folder, ec);
    // A subdirectory the loop skipped does not clear `ok`, but it keeps the folder from being
    // removed, and the look at the disk then gives false.
    return ok && !fs::exists(fs::symlink_status(folder, ec));
}

} // namespace wz::service
