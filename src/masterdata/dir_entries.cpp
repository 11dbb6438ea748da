/*
 * Looks a name up in one directory, as spelled first and then by comparing upper-cased names, so
 * that the scan runs only when the exact spelling misses.
 */
#include "masterdata/dir_entries.h"

#include "core/rules/text.h"

#include <system_error>

namespace wz::masterdata {

std::optional<std::filesystem::path> findEntry(const std::filesystem::path& dir,
                                               std::string_view name) {
    std::error_code ec;
    const std::filesystem::path direct = dir / std::string(name);
    if (std::filesystem::exists(direct, ec)) return direct;
    const std::string wanted = core::asciiUpper(name);
    // With the error code a directory that cannot be read ends the loop and counts as no match
    // instead of throwing.
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (core::asciiUpper(it->path().filename().string()) == wanted) return it->path();
    }
    return std::nullopt;
}

std::filesystem::path entryOrNew(const std::filesystem::path& dir, std::string_view name) {
    auto found = findEntry(dir, name);
    return found ? *found : dir / std::string(name);
}

} // namespace wz::masterdata
