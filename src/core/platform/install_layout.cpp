#include "core/platform/install_layout.h"

#include "core/platform/files.h"

#include <string>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

// WZ_HELPERS_FROM_PROGRAM and WZ_MANUAL_FROM_PROGRAM come from the build, which installs the
// files there.

namespace wz::core {

namespace fs = std::filesystem;

fs::path programDirectory() {
#ifdef _WIN32
    wchar_t buf[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH);
    if (n == 0 || n == MAX_PATH) return {};
    return fs::path(std::wstring(buf, n)).parent_path();
#else
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : self.parent_path();
#endif
}

fs::path installedHelper(const fs::path& programDir, std::string_view name) {
    if (programDir.empty()) return {};
#ifdef _WIN32
    const std::string file = std::string(name) + ".exe";
#else
    const std::string file(name);
#endif
    return (programDir / WZ_HELPERS_FROM_PROGRAM / file).lexically_normal();
}

fs::path installedManualDirectory(const fs::path& programDir) {
    if (programDir.empty()) return {};
    return (programDir / WZ_MANUAL_FROM_PROGRAM).lexically_normal();
}

std::optional<fs::path> findManual(const fs::path& mainDir, const fs::path& programDir,
                                   std::initializer_list<std::string_view> names) {
    for (const fs::path& dir : {mainDir, installedManualDirectory(programDir)}) {
        if (dir.empty()) continue;
        for (std::string_view name : names)
            if (auto file = findEntry(dir, name); file && fileExists(*file)) return *file;
    }
    return std::nullopt;
}

} // namespace wz::core
