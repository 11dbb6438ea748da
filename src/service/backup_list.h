#pragma once
// The backups of one day folder, as the restore screen lists them, and their deletion.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace wz::service {

struct BackupEntry {
    std::string folder;   // yyyymmddhhmmss
    std::string mentinfo; // the description file's content
};

// The day folder's subdirectories that hold a description file, in listing order; nullopt when
// the day folder is missing or holds no subdirectory at all.
std::optional<std::vector<BackupEntry>> listBackups(const std::filesystem::path& dayFolder);

// The day folder's "not found" message.
std::string noBackupMessage(const std::filesystem::path& dayFolder);

// Deletes one backup folder: the files of its DATA, the folder's own files, every directory
// beginning with D, then the folder itself. False when something could not be removed.
bool deleteBackup(const std::filesystem::path& backupFolder);

} // namespace wz::service
