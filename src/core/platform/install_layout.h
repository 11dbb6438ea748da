#pragma once
// Where an installed package keeps what the program uses beside itself: the helper programs
// it starts and the user manual. Found from the running program's own folder, so that a
// package unpacked anywhere, or a tree installed under another prefix, works like /usr.
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string_view>

namespace wz::core {

// The folder of the running program's file; empty when the system does not say.
std::filesystem::path programDirectory();

// A helper program of the package (createcd, wzupdate) for a program in programDir; empty
// when programDir is.
std::filesystem::path installedHelper(const std::filesystem::path& programDir,
                                      std::string_view name);

// The folder of the installed user manual for a program in programDir; empty when programDir
// is.
std::filesystem::path installedManualDirectory(const std::filesystem::path& programDir);

// The user manual: the main directory's own copy first (an installation may keep its own
// edition), else the one installed with the program in programDir; in each folder the
// editions in the order named. Nullopt when there is none.
std::optional<std::filesystem::path> findManual(const std::filesystem::path& mainDir,
                                                const std::filesystem::path& programDir,
                                                std::initializer_list<std::string_view> names);

} // namespace wz::core
