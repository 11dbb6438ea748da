#pragma once
// The backups of one day folder, as the restore screen lists them, and their deletion. Neither
// ever follows a symbolic link: a link where a backup or one of its folders should be is listed
// as damage and removed as a link, never walked into.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace wz::service {

struct BackupEntry {
    std::string folder;   // yyyymmddhhmmss
    std::string mentinfo; // the description file's content; empty when it has none
    bool damaged = false; // a symbolic link in it or in its place
    // What the details box says of its state: "(hibátlan)", "(hiányos)" or "(sérült)".
    std::string state() const;
};

// The day folder's subdirectories in listing order, with their description files. One without
// a description (a backup that was stopped) is listed as incomplete, so it can be deleted.
// nullopt when the day folder is missing or holds no subdirectory at all.
std::optional<std::vector<BackupEntry>> listBackups(const std::filesystem::path& dayFolder);

// The day folder's "not found" message.
std::string noBackupMessage(const std::filesystem::path& dayFolder);

// A symbolic link anywhere in the backup folder, itself included, or in the folders a restore
// copies from: the first one's path, empty when there is none.
std::filesystem::path linkIn(const std::filesystem::path& backupFolder);

// Deletes one backup folder: the files of its DATA, the folder's own files, every directory
// beginning with D, then the folder itself; links are removed as links. False when something
// could not be removed.
bool deleteBackup(const std::filesystem::path& backupFolder);

} // namespace wz::service
