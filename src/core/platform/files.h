#pragma once
// Files and directories as the program sees them: names found whatever their letter case (an
// installation copied from Windows keeps its upper-case names), listings in the order the file
// system gives them, and copy, rename and delete that report failures as StoreError(Io).
#include "core/rules/date.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wz::core {

struct FileTime {
    Date date;
    int hour = 0;
    int minute = 0;
    int second = 0;
    friend bool operator==(const FileTime&, const FileTime&) = default;
};

struct DirEntry {
    std::string name;
    bool directory = false;
    uint64_t size = 0; // 0 for a directory
    FileTime modified; // local time
    bool link = false; // a symbolic link; the fields above tell of its target
};

// The entry `name` of `dir` (exact name first, then any letter case); nullopt when absent.
std::optional<std::filesystem::path> findEntry(const std::filesystem::path& dir,
                                               std::string_view name);
// `dir` / the existing entry of that name in any case, or `dir` / `name` when there is none:
// the path to write to so that no second file differing only in case appears.
std::filesystem::path entryPath(const std::filesystem::path& dir, std::string_view name);
// The path with each component found case-insensitively; nullopt when a component is missing.
std::optional<std::filesystem::path> resolvePath(const std::filesystem::path& path);

bool fileExists(const std::filesystem::path& path);      // a regular file, any letter case
bool directoryExists(const std::filesystem::path& path); // a directory, any letter case

// Every entry of the directory except "." and "..", in the order the file system lists them.
// StoreError(Io) when the directory cannot be read.
std::vector<DirEntry> listDirectory(const std::filesystem::path& dir);

// Copies a file, overwriting the target (found case-insensitively). StoreError(Io) naming the
// file on failure.
void copyFile(const std::filesystem::path& from, const std::filesystem::path& to);
// The same into a directory, under the source's name.
void copyFileInto(const std::filesystem::path& from, const std::filesystem::path& dir);
void renameFile(const std::filesystem::path& from, const std::filesystem::path& to);
// True when a file was there and is gone; a missing file is not an error.
bool removeFile(const std::filesystem::path& path);
// Creates the directory and its parents; true when it exists afterwards.
bool makeDirectory(const std::filesystem::path& dir);
void removeDirectoryTree(const std::filesystem::path& dir);

uint64_t fileSize(const std::filesystem::path& path); // StoreError(Io) when unreadable
FileTime modificationTime(const std::filesystem::path& path);

// The whole file (up to `limit` bytes); StoreError(Io) when it cannot be read.
std::string readFileBytes(const std::filesystem::path& path, size_t limit = SIZE_MAX);
// Replaces the file all or nothing (store::writeWholeFile); StoreError(Io) when it cannot.
void writeFileBytes(const std::filesystem::path& path, std::string_view bytes);

} // namespace wz::core
