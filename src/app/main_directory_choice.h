#pragma once
// The main directory of this run, and the one the workstation remembers in the user's settings
// (QSettings in INI form: $XDG_CONFIG_HOME/wzelbor/wzelbor.ini, key "fokonyvtar").
#include <filesystem>
#include <functional>
#include <optional>

namespace wz::app {

std::optional<std::filesystem::path> rememberedMainDirectory();
void rememberMainDirectory(const std::filesystem::path& dir);

// The current folder when it holds an installation (nothing remembered then), else the
// remembered main directory, else what `ask` chooses, which is remembered. nullopt when the
// user gave up.
std::optional<std::filesystem::path> chooseMainDirectory(
    const std::filesystem::path& current,
    const std::function<std::optional<std::filesystem::path>(const std::filesystem::path&)>& ask);

} // namespace wz::app
