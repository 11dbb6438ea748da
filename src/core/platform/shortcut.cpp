#include "core/platform/shortcut.h"

#include "core/platform/files.h"

#include <cstdlib>
#include <system_error>

namespace wz::core {

namespace fs = std::filesystem;

namespace {

// Values may not hold line breaks.
std::string oneLine(std::string_view s) {
    std::string out;
    for (char c : s) out += (c == '\n' || c == '\r') ? ' ' : c;
    return out;
}

// A string value: a backslash stands for itself only when doubled.
std::string stringValue(std::string_view s) {
    std::string out;
    for (char c : oneLine(s)) {
        if (c == '\\') out += '\\';
        out += c;
    }
    return out;
}

// One Exec argument: quoted, with \ " ` $ escaped inside the quotes and % doubled (a field
// code otherwise); the string value's own escaping comes on top of that.
std::string execArgument(std::string_view s) {
    std::string quoted = "\"";
    for (char c : oneLine(s)) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    return stringValue(quoted + "\"");
}

} // namespace

fs::path desktopDirectory() {
    if (const char* xdg = std::getenv("XDG_DESKTOP_DIR"); xdg && *xdg) return xdg;
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / "Desktop";
    return fs::current_path();
}

std::string desktopEntryText(const Shortcut& s) {
    std::string t = "[Desktop Entry]\nType=Application\nVersion=1.0\n";
    t += "Name=" + stringValue(s.name) + "\n";
    if (!s.description.empty()) t += "Comment=" + stringValue(s.description) + "\n";
    t += "Exec=" + execArgument(s.program.string()) + "\n";
    if (!s.workDir.empty()) t += "Path=" + stringValue(s.workDir.string()) + "\n";
    if (!s.icon.empty()) t += "Icon=" + stringValue(s.icon) + "\n";
    t += "Terminal=false\n";
    return t;
}

fs::path desktopShortcutFile(const Shortcut& s, const fs::path& desktopDir) {
    // A file name may not hold a slash.
    std::string file = oneLine(s.name);
    for (char& c : file)
        if (c == '/') c = '_';
    return desktopDir / (file + ".desktop");
}

void writeDesktopShortcut(const Shortcut& s, const fs::path& file) {
    writeFileBytes(file, desktopEntryText(s));
    std::error_code ec;
    // Desktops start only entries that are marked executable.
    fs::permissions(file, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::add, ec);
}

fs::path createDesktopShortcut(const Shortcut& s, const fs::path& desktopDir) {
    makeDirectory(desktopDir);
    const fs::path path = desktopShortcutFile(s, desktopDir);
    writeDesktopShortcut(s, path);
    return path;
}

} // namespace wz::core
