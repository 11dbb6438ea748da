#pragma once
// A desktop shortcut that starts a program in a folder (the year archives get one). On this
// system it is a freedesktop .desktop entry.
#include <filesystem>
#include <string>
#include <string_view>

namespace wz::core {

struct Shortcut {
    std::string name; // shown under the icon, also the file name
    std::filesystem::path program;
    std::filesystem::path workDir;
    std::string icon;        // a file's path or an icon theme's name; may be empty
    std::string description; // the tooltip; may be empty
};

// The user's desktop folder: XDG_DESKTOP_DIR, else $HOME/Desktop.
std::filesystem::path desktopDirectory();

// The text of the .desktop entry for the shortcut.
std::string desktopEntryText(const Shortcut& shortcut);

// Where createDesktopShortcut puts the shortcut in `desktopDir`.
std::filesystem::path desktopShortcutFile(const Shortcut& shortcut,
                                          const std::filesystem::path& desktopDir);

// Writes the shortcut as `file`, marked executable; StoreError(Io) when it cannot be written.
void writeDesktopShortcut(const Shortcut& shortcut, const std::filesystem::path& file);

// Writes the shortcut into `desktopDir` (created when missing) and returns its path;
// StoreError(Io) when it cannot be written.
std::filesystem::path createDesktopShortcut(const Shortcut& shortcut,
                                            const std::filesystem::path& desktopDir);

} // namespace wz::core
