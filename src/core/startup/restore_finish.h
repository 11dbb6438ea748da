#pragma once
// The last part of a restore: the files staged in a folder of the main directory moved over the
// installation's, one atomic rename each. A restore that was stopped after everything had been
// staged (the ready marker written) is finished by the next start before anything is read; a
// staging folder without the marker is an unfinished copy and is thrown away.
#include <filesystem>
#include <functional>
#include <string_view>

namespace wz::core {

inline constexpr std::string_view kRestoreStagingName = ".wzvissza";
inline constexpr std::string_view kRestoreStagingReady = "KESZ.TXT";

// Moves every staged file (the main directory's files, then one folder per saved directory)
// over its place, then removes the staging folder. `step` is called before every change (tests
// stop the process there).
void applyStagedRestore(const std::filesystem::path& mainDir, const std::filesystem::path& staging,
                        const std::function<void()>& step = {});

// True when a stopped restore was finished.
bool finishInterruptedRestore(const std::filesystem::path& mainDir,
                              const std::function<void()>& step = {});

} // namespace wz::core
