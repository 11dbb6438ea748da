#include "core/platform/files.h"

#include "core/store/io/dir_lookup.h"
#include "core/store/io/whole_file.h"
#include "core/store/store_error.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <system_error>

namespace wz::core {

namespace fs = std::filesystem;
using store::ErrorCode;
using store::StoreError;

namespace {

[[noreturn]] void ioFailure(const fs::path& path, const std::string& what, int err) {
    throw StoreError(ErrorCode::Io, path.string(), what + ": " + std::strerror(err));
}

FileTime fileTimeOf(time_t t) {
    std::tm tm{};
    // A time that cannot be converted gives a default FileTime, not an error.
    if (localtime_r(&t, &tm) == nullptr) return {};
    return {Date(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday), tm.tm_hour, tm.tm_min, tm.tm_sec};
}

bool statOf(const fs::path& path, struct stat& st) {
    // stat follows symbolic links, so a link is described by its target.
    return ::stat(path.c_str(), &st) == 0;
}

} // namespace

std::optional<fs::path> findEntry(const fs::path& dir, std::string_view name) {
    auto found = store::findInDirectory(dir.string(), name);
    if (!found) return std::nullopt;
    return fs::path(*found);
}

fs::path entryPath(const fs::path& dir, std::string_view name) {
    if (auto found = findEntry(dir, name)) return *found;
    return dir / std::string(name);
}

std::optional<fs::path> resolvePath(const fs::path& path) {
    auto found = store::findFile(path.string());
    if (!found) return std::nullopt;
    return fs::path(*found);
}

bool fileExists(const fs::path& path) {
    auto p = resolvePath(path);
    // The error_code overload does not throw; a path that cannot be examined counts as not
    // existing.
    std::error_code ec;
    return p && fs::is_regular_file(*p, ec);
}

bool directoryExists(const fs::path& path) {
    auto p = resolvePath(path);
    std::error_code ec;
    return p && fs::is_directory(*p, ec);
}

std::vector<DirEntry> listDirectory(const fs::path& dir) {
    std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.c_str()), ::closedir);
    if (!d) ioFailure(dir, "cannot list the directory", errno);
    std::vector<DirEntry> out;
    while (const dirent* e = ::readdir(d.get())) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        DirEntry entry;
        entry.name = name;
        struct stat st {};
        if (statOf(dir / name, st)) {
            entry.directory = S_ISDIR(st.st_mode);
            entry.size = entry.directory ? 0 : uint64_t(st.st_size);
            entry.modified = fileTimeOf(st.st_mtime);
        }
        struct stat own {};
        entry.link = ::lstat((dir / name).c_str(), &own) == 0 && S_ISLNK(own.st_mode);
        out.push_back(std::move(entry));
    }
    return out;
}

void copyFile(const fs::path& from, const fs::path& to) {
    // A bare file name has an empty parent, so it is looked up in the current directory. With
    // DATA.DBF present, a copy to data.dbf overwrites it instead of creating a second file.
    const fs::path target = entryPath(to.parent_path().empty() ? fs::path(".") : to.parent_path(),
                                      to.filename().string());
    try {
        store::copyWholeFile(from.string(), target.string());
    } catch (const StoreError& e) {
        // The error is rebuilt so that it names both ends: the source as the file concerned, the
        // target in the message.
        throw StoreError(ErrorCode::Io, from.string(),
                         "cannot copy to " + target.string() + ": " + e.what());
    }
}

void copyFileInto(const fs::path& from, const fs::path& dir) {
    copyFile(from, dir / from.filename());
}

void renameFile(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    // Both names are taken literally, and on POSIX an existing target file is replaced.
    fs::rename(from, to, ec);
    if (ec)
        throw StoreError(ErrorCode::Io, from.string(),
                         "cannot rename to " + to.string() + ": " + ec.message());
}

bool removeFile(const fs::path& path) {
    auto p = resolvePath(path);
    if (!p) return false;
    std::error_code ec;
    // A refused deletion also gives false, so the result does not tell it from a missing file.
    return fs::remove(*p, ec) && !ec;
}

bool makeDirectory(const fs::path& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    // create_directories returns false for a directory that already existed, so the outcome is
    // checked on the disk instead.
    return fs::is_directory(dir, ec);
}

void removeDirectoryTree(const fs::path& dir) {
    std::error_code ec;
    // A missing tree is no error here: remove_all then just removes nothing.
    fs::remove_all(dir, ec);
    if (ec) throw StoreError(ErrorCode::Io, dir.string(), "cannot remove: " + ec.message());
}

uint64_t fileSize(const fs::path& path) {
    struct stat st {};
    if (!statOf(path, st)) ioFailure(path, "cannot read the size", errno);
    return uint64_t(st.st_size);
}

FileTime modificationTime(const fs::path& path) {
    struct stat st {};
    if (!statOf(path, st)) ioFailure(path, "cannot read the date", errno);
    return fileTimeOf(st.st_mtime);
}

std::string readFileBytes(const fs::path& path, size_t limit) {
    std::ifstream in(path, std::ios::binary);
    if (!in) ioFailure(path, "cannot open", errno);
    std::string out;
    char buf[4096];
    while (out.size() < limit) {
        // Each read is cut to what the limit still allows: a limit of 5000 takes 4096 bytes, then
        // 904.
        in.read(buf, std::streamsize(std::min(sizeof buf, limit - out.size())));
        if (in.gcount() <= 0) break;
        out.append(buf, size_t(in.gcount()));
    }
    // A short last read sets the stream's fail and end-of-file bits, which is the normal end; only
    // bad() marks a real read error.
    if (in.bad()) ioFailure(path, "cannot read", errno);
    return out;
}

void writeFileBytes(const fs::path& path, std::string_view bytes) {
    store::writeWholeFile(path.string(), bytes);
}

} // namespace wz::core
