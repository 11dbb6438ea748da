#pragma once
// Directory and file routines that report through their results and never show a message.
#include <filesystem>
#include <string_view>

namespace wz::core {

// 0 when the directory is already there, 1 when it has been created, -1 when it cannot be.
int dirmake(const std::filesystem::path& dir);

// True when at least one file (not a directory) matches: the last component may hold the
// wildcards * and ?, and names match whatever their letter case, as on Windows.
bool filetuti(const std::filesystem::path& pathOrPattern);

// Windows-style name match: * any run, ? one character (a whole UTF-8 sequence), ASCII case
// folded.
bool wildMatch(std::string_view pattern, std::string_view name);
// Compares the modification days (local time) of two files: 0 when `first` is missing, 1 when
// `second` is missing, -1 when `first` is of an earlier day, 1 otherwise.
int datok(const std::filesystem::path& first, const std::filesystem::path& second);

} // namespace wz::core
