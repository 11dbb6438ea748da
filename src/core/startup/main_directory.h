#pragma once
// Which folder a run works in. Started inside an installation the program works there, as it
// always has; started anywhere else (from the desktop's menu, in the home folder) it works in
// the main directory the user chose once and the workstation remembers.
#include <filesystem>
#include <optional>

namespace wz::core {

// The folder holds an installation: its root table `wzelbor`, its shared `DATA` folder, or one
// of the marker files start-up reads ("dbu.txt", "arhivev.txt"), in any letter case.
bool isInstallation(const std::filesystem::path& dir);

// The current folder when it holds an installation, else the remembered main directory when
// that still holds one (a network share may not be mounted yet), else nullopt: ask the user.
std::optional<std::filesystem::path>
startDirectory(const std::filesystem::path& current,
               const std::optional<std::filesystem::path>& remembered);

} // namespace wz::core
