#include "core/startup/fimas_copy.h"

#include "core/domain/text.h"
#include "core/platform/files.h"
#include "core/rules/fs_routines.h"
#include "core/store/store_error.h"

#include <system_error>

namespace wz::core {

namespace fs = std::filesystem;

int fimas(const fs::path& source, const fs::path& target, std::string_view pattern,
          Messages& messages, const FimasOptions& options) {
    if (!core::directoryExists(source)) {
        messages.error("Nincs forráskönyvtár: " + source.string(), kCopyTitle);
        return 1;
    }
    if (core::dirmake(target) < 0) {
        messages.error("Nem lehet létrehozni a célkönyvtárt: " + target.string(), kCopyTitle);
        return 1;
    }
    // "*.*" is every file, as on Windows, names without a dot included.
    std::string wanted = pattern.empty() || pattern == "*.*" ? "*" : std::string(pattern);
    const fs::path from = *core::resolvePath(source);
    int failures = 0;
    for (const core::DirEntry& e : core::listDirectory(from)) {
        if (e.directory || !core::wildMatch(wanted, e.name)) continue;
        const fs::path file = from / e.name;
        if (options.progress) options.progress(file, target);
        const fs::path to = target / (options.keepNames ? e.name : domain::hungarianUpper(e.name));
        bool ok = true;
        try {
            if (options.copier)
                options.copier(file, to);
            else
                core::copyFile(file, to);
        } catch (const std::exception&) {
            ok = false;
        }
        if (ok && options.keepNames) {
            // A program or helper that lost its execute bit would not start from the copy.
            std::error_code ec;
            fs::permissions(to, fs::status(file, ec).permissions(), ec);
            ok = !ec;
        }
        // The copy may have gone over an entry of the same name in another letter case.
        if (!ok || !core::fileExists(to)) {
            messages.error("Nem sikerült másolni: " + file.string(), kCopyTitle);
            ++failures;
        }
    }
    return failures;
}

} // namespace wz::core
