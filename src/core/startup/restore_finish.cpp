/*
 * Puts staged files in place by renaming them, so the staging folder itself records how far the
 * work has come. finishInterruptedRestore looks at the ready marker and either discards the folder
 * or hands it to applyStagedRestore.
 */
#include "core/startup/restore_finish.h"

#include "core/platform/files.h"
#include "core/rules/fs_routines.h"

#include <system_error>

namespace wz::core {

namespace fs = std::filesystem;

namespace {

void call(const std::function<void()>& step) {
    if (step) step();
}

} // namespace

void applyStagedRestore(const fs::path& mainDir, const fs::path& staging,
                        const std::function<void()>& step) {
    // What is left in the staging folder is what remains to be moved, so a second run after a
    // stop goes on where the first one ended.
    for (const DirEntry& e : listDirectory(staging)) {
        if (e.directory) {
            const fs::path targetDir = entryPath(mainDir, e.name);
            call(step);
            dirmake(targetDir);
            for (const DirEntry& f : listDirectory(staging / e.name)) {
                if (f.directory) continue;
                call(step);
                renameFile(staging / e.name / f.name, entryPath(targetDir, f.name));
            }
        } else if (e.name != kRestoreStagingReady) {
            call(step);
            renameFile(staging / e.name, entryPath(mainDir, e.name));
        }
    }
    call(step);
    // The marker goes after the last rename: a stop before this point leaves it there, so the next
    // start resumes instead of discarding files not yet moved.
    removeFile(staging / std::string(kRestoreStagingReady));
    call(step);
    removeDirectoryTree(staging);
}

bool finishInterruptedRestore(const fs::path& mainDir, const std::function<void()>& step) {
    const fs::path staging = mainDir / std::string(kRestoreStagingName);
    std::error_code ec;
    // symlink_status does not follow links, so a symbolic link under the staging name does not
    // count as a staging folder.
    if (!fs::is_directory(fs::symlink_status(staging, ec))) return false;
    if (!fs::exists(staging / std::string(kRestoreStagingReady), ec)) {
        call(step);
        fs::remove_all(staging, ec);
        return false;
    }
    applyStagedRestore(mainDir, staging, step);
    return true;
}

} // namespace wz::core
