/*
 * Judges a folder by its contents and picks the one to start in. The current folder is tried
 * first; the remembered one is tested afresh at every call, never taken on its name alone.
 */
#include "core/startup/main_directory.h"

#include "core/platform/files.h"

namespace wz::core {

namespace fs = std::filesystem;

bool isInstallation(const fs::path& dir) {
    if (dir.empty() || !directoryExists(dir)) return false;
    return fileExists(dir / "wzelbor.dbf") || directoryExists(dir / "DATA") ||
           fileExists(dir / "dbu.txt") || fileExists(dir / "arhivev.txt");
}

std::optional<fs::path> startDirectory(const fs::path& current,
                                       const std::optional<fs::path>& remembered) {
    if (isInstallation(current)) return current;
    if (remembered && isInstallation(*remembered)) return *remembered;
    return std::nullopt;
}

} // namespace wz::core
