#pragma once
// File-system steps the journal is built of: durable directory entries, files created under a
// lock, and applying ops to the files they name. Internal to the io layer.
#include "core/store/io/file.h"

#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace wz::store::journal_fs {

std::string joinPath(const std::string& dir, const std::string& name);
std::string parentDir(const std::string& path); // "." for a bare name
std::string fileName(const std::string& path);
bool pathExists(const std::string& path);
bool isDirectory(const std::string& path);

// The absolute path with symbolic links resolved as far as the path exists.
std::string canonicalPath(const std::string& path);
// path relative to base (both canonicalized), for storing in a journal that another process,
// seeing the share under another mount point, resolves against the journal's directory.
std::string relativePath(const std::string& base, const std::string& path);
std::string resolvePath(const std::string& base, const std::string& stored);

// canonicalPath and relativePath remembered for the length of one commit, whose thousands of
// ops name the same few files: each is resolved once instead of with every op.
class PathCache {
public:
    const std::string& canonical(const std::string& path);
    const std::string& relative(const std::string& base, const std::string& path);

private:
    std::unordered_map<std::string, std::string> canonical_;
    std::unordered_map<std::string, std::string> relative_; // key: base, NUL, path
};

// fsync of the directory, so created, renamed and deleted entries survive a power loss.
void syncDirectory(const std::string& dir);
// Deletes path; a path already gone is no error.
void removeFile(const std::string& path);

// Creates path (truncating) and holds an exclusive lock on the whole file. A recoverer may
// open the file between its creation and the lock and delete it as a dead writer's leftover,
// so the lock is checked to hold the file that is still at path, and creation retried.
std::unique_ptr<File> createLocked(const std::string& path);
// True when the file under lock is still the one at path (not deleted or replaced meanwhile):
// a second handle of the same file conflicts with the lock, one of another file does not.
bool lockedFileIsAt(const std::string& path);

// Applies ops to files, keeping each file open until everything is synced.
class OpApplier {
public:
    void write(const std::string& path, uint64_t offset, std::span<const uint8_t> bytes);
    void truncate(const std::string& path, uint64_t size);
    void rename(const std::string& from, const std::string& to);
    // Syncs every touched file, then every directory whose entries changed.
    void syncAll();

private:
    File& open(const std::string& path);
    std::vector<std::unique_ptr<File>> files_;
    std::map<std::string, File*> byPath_;
    std::set<std::string> dirs_;
};

} // namespace wz::store::journal_fs
