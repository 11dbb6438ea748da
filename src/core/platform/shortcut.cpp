#include "core/platform/shortcut.h"

#include "core/platform/files.h"

#include <cstdlib>
#include <system_error>

namespace wz::core {

namespace fs = std::filesystem;

namespace {

// Exec= takes its arguments quoted, with \ " ` $ escaped inside the quotes.
std::string quoteExec(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// Values may not hold line breaks; a file name may not hold a slash.
std::string oneLine(std::string_view s) {
    std::string out;
    for (char c : s) out += (c == '\n' || c == '\r') ? ' ' : c;
    return out;
}

} // namespace

fs::path desktopDirectory() {
    if (const char* xdg = std::getenv("XDG_DESKTOP_DIR"); xdg && *xdg) return xdg;
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / "Desktop";
    return fs::current_path();
}

std::string desktopEntryText(const Shortcut& s) {
    std::string t = "[Desktop Entry]\nType=Application\nVersion=1.0\n";
    t += "Name=" + oneLine(s.name) + "\n";
    t += "Exec=" + quoteExec(oneLine(s.program.string())) + "\n";
    if (!s.workDir.empty()) t += "Path=" + oneLine(s.workDir.string()) + "\n";
    if (!s.icon.empty()) t += "Icon=" + oneLine(s.icon.string()) + "\n";
    t += "Terminal=false\n";
    return t;
}

fs::path createDesktopShortcut(const Shortcut& s, const fs::path& desktopDir) {
    makeDirectory(desktopDir);
    std::string file = oneLine(s.name);
    for (char& c : file)
        if (c == '/') c = '_';
    const fs::path path = desktopDir / (file + ".desktop");
    writeFileBytes(path, desktopEntryText(s));
    std::error_code ec;
    // Desktops start only entries that are marked executable.
    fs::permissions(path, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::add, ec);
    return path;
}

} // namespace wz::core
