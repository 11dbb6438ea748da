/*
 * Turns paths into the form a journal stores and back, and carries out file changes so that they
 * can be made durable. relativePath and resolvePath must stay inverses, since one process may
 * store a path and another resolve it. OpApplier runs ops in the order given, through one open
 * handle per path, and notes each directory in which it creates or renames an entry. Its caller
 * has to finish with syncAll, because the writes and truncations before that are not synced on
 * their own.
 */
#include "core/store/io/journal_fs.h"

#include "core/store/store_error.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace wz::store::journal_fs {

namespace fs = std::filesystem;

std::string joinPath(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

// Purely textual: "a/b" gives "a", "/b" gives "/" and "b" gives ".", so the result can always be
// opened as a directory.
std::string parentDir(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string fileName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool pathExists(const std::string& path) {
    // lstat does not follow a symbolic link, so a dangling link still counts as present.
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

bool isDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string canonicalPath(const std::string& path) {
    std::error_code ec;
    fs::path abs = fs::absolute(path.empty() ? "." : path, ec);
    if (ec) throw StoreError(ErrorCode::Io, path, "cannot resolve the path: " + ec.message());
    fs::path canon = fs::weakly_canonical(abs, ec);
    // Resolution can fail, for instance on a loop of links. The path is then only tidied as text:
    // still absolute, but with its links left in.
    if (ec) canon = abs.lexically_normal();
    std::string s = canon.generic_string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

std::string relativePath(const std::string& base, const std::string& path) {
    const fs::path rel = fs::path(canonicalPath(path)).lexically_relative(canonicalPath(base));
    // An empty result means that no relative form exists. The absolute path is stored instead, and
    // resolvePath recognises it by its leading slash.
    if (rel.empty()) return canonicalPath(path);
    return rel.generic_string();
}

const std::string& PathCache::canonical(const std::string& path) {
    auto it = canonical_.find(path);
    if (it == canonical_.end()) it = canonical_.emplace(path, canonicalPath(path)).first;
    return it->second;
}

const std::string& PathCache::relative(const std::string& base, const std::string& path) {
    std::string key;
    key.reserve(base.size() + 1 + path.size());
    // A NUL cannot occur in a path, so "a" with "bc" and "ab" with "c" get different keys.
    key.append(base).push_back('\0');
    key.append(path);
    auto it = relative_.find(key);
    if (it != relative_.end()) return it->second;
    // This reference survives the second canonical() call below: an unordered_map may rehash on
    // insertion, but its elements stay where they are.
    const std::string& canonPath = canonical(path);
    const fs::path rel = fs::path(canonPath).lexically_relative(canonical(base));
    return relative_.emplace(std::move(key), rel.empty() ? canonPath : rel.generic_string())
        .first->second;
}

std::string resolvePath(const std::string& base, const std::string& stored) {
    if (!stored.empty() && stored.front() == '/') return stored;
    return joinPath(base, stored);
}

void syncDirectory(const std::string& dir) {
    syncDirectoryEntries(dir);
}

void removeFile(const std::string& path) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        throw StoreError(ErrorCode::Io, path,
                         std::string("cannot delete: ") + std::strerror(errno));
}

bool lockedFileIsAt(const std::string& path) {
    std::unique_ptr<File> probe;
    try {
        probe = openFile(path, OpenMode::ReadWrite);
    } catch (const StoreError& e) {
        // A missing name is an answer here, not a failure: the locked file was deleted.
        if (e.code() == ErrorCode::NotFound) return false;
        throw;
    }
    // Closing the probe drops only its own lock: the locks belong to the open file.
    return !probe->tryLock(0, 0, File::LockKind::Exclusive);
}

std::unique_ptr<File> createLocked(const std::string& path) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        auto f = openFile(path, OpenMode::CreateReadWrite);
        f->lock(0, 0, File::LockKind::Exclusive);
        // If the name is gone or leads to another file, f closes at the end of this pass, its lock
        // goes with it, and the next pass creates the file anew.
        if (lockedFileIsAt(path)) return f;
    }
    throw StoreError(ErrorCode::Io, path,
                     "the new file is deleted again and again by someone else");
}

File& OpApplier::open(const std::string& path) {
    if (auto it = byPath_.find(path); it != byPath_.end()) return *it->second;
    std::unique_ptr<File> f;
    if (pathExists(path)) {
        f = openFile(path, OpenMode::ReadWrite);
    } else {
        f = openFile(path, OpenMode::CreateReadWrite);
        // A new file adds a directory entry, which syncing the file alone need not make durable.
        dirs_.insert(parentDir(path));
    }
    // The File lives on the heap, so this pointer stays valid when files_ grows and moves its
    // unique_ptrs.
    File* raw = f.get();
    files_.push_back(std::move(f));
    byPath_[path] = raw;
    return *raw;
}

void OpApplier::write(const std::string& path, uint64_t offset, std::span<const uint8_t> bytes) {
    open(path).writeAt(offset, bytes);
}

void OpApplier::truncate(const std::string& path, uint64_t size) {
    open(path).truncate(size);
}

void OpApplier::rename(const std::string& from, const std::string& to) {
    // Recovery may replay a journal that was already partly applied, so a missing source with an
    // existing target counts as success.
    if (!pathExists(from)) {
        if (pathExists(to)) return; // done before a crash
        throw StoreError(ErrorCode::Io, from, "cannot rename to " + to + ": neither file exists");
    }
    // The content must be durable before the name points to it.
    if (auto it = byPath_.find(from); it != byPath_.end()) it->second->sync();
    if (::rename(from.c_str(), to.c_str()) != 0)
        throw StoreError(ErrorCode::Io, from,
                         "cannot rename to " + to + ": " + std::strerror(errno));
    // The open handle follows the file to its new name. If the source was never opened, a handle
    // cached for the target still refers to the replaced file and must be forgotten, or later
    // writes to that name would miss the new file.
    if (auto it = byPath_.find(from); it != byPath_.end()) {
        byPath_[to] = it->second;
        byPath_.erase(from);
    } else {
        byPath_.erase(to);
    }
    dirs_.insert(parentDir(from));
    dirs_.insert(parentDir(to));
}

void OpApplier::syncAll() {
    // Files go first, so that no directory entry is made durable ahead of the content it names.
    // Recovery deletes the journal only after this returns.
    for (auto& f : files_) f->sync();
    for (const auto& d : dirs_) syncDirectory(d);
}

} // namespace wz::store::journal_fs
