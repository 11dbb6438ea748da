#pragma once
// A desktop shortcut that starts a program in a folder (the year archives get one).
#include <filesystem>
#include <string>
#include <string_view>

namespace wz::core {

struct Shortcut {
    std::string name; // shown under the icon, also the file name
    std::filesystem::path program;
    std::filesystem::path workDir;
    std::filesystem::path icon; // may be empty
};

// The user's desktop folder: XDG_DESKTOP_DIR, else $HOME/Desktop.
std::filesystem::path desktopDirectory();

// The text of the .desktop entry for the shortcut.
std::string desktopEntryText(const Shortcut& shortcut);

// Writes the shortcut into `desktopDir` (created when missing) and returns its path;
// StoreError(Io) when it cannot be written.
std::filesystem::path createDesktopShortcut(const Shortcut& shortcut,
                                            const std::filesystem::path& desktopDir);

} // namespace wz::core
