/*
 * Creates directories, looks for files by wildcard and compares files by day, reporting failures
 * through return values. filetuti lists one directory and tests each name with wildMatch, while
 * datok compares the day numbers that modificationDay computes.
 */
#include "core/rules/fs_routines.h"

#include "core/store/io/ascii.h"
#include "core/store/io/utf8.h"

#include <chrono>
#include <ctime>
#include <string>
#include <string_view>
#include <system_error>

namespace wz::core {

namespace fs = std::filesystem;

namespace {} // namespace

bool wildMatch(std::string_view pat, std::string_view name) {
    size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pat.size() && pat[p] == '*') {
            // Remembers where the pattern goes on after the star and lets the star match nothing
            // at first. On a later mismatch the star takes one more character and matching resumes
            // from there. With "a*b" and "axbxb" the first "b" fits too early, and the retry ends
            // on the last one. Only the latest star needs remembering.
            starP = ++p;
            starN = n;
        } else if (p < pat.size() && pat[p] == '?') {
            ++p;
            ++n;
            while (n < name.size() && store::isUtf8Continuation(name[n])) ++n;
        } else if (p < pat.size() && store::asciiLower(pat[p]) == store::asciiLower(name[n])) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            p = starP;
            // Moves on by a whole UTF-8 sequence, so that a "?" after the star never starts in the
            // middle of a character.
            ++starN;
            while (starN < name.size() && store::isUtf8Continuation(name[starN])) ++starN;
            n = starN;
        } else {
            return false;
        }
    }
    while (p < pat.size() && pat[p] == '*') ++p;
    return p == pat.size();
}

namespace {

// The day of the file's last modification as yyyymmdd in local time; 0 when unreadable.
long modificationDay(const fs::path& file) {
    std::error_code ec;
    const auto ftime = fs::last_write_time(file, ec);
    if (ec) return 0;
    const auto sys = std::chrono::file_clock::to_sys(ftime);
    const std::time_t t = std::chrono::system_clock::to_time_t(
        std::chrono::time_point_cast<std::chrono::system_clock::duration>(sys));
    std::tm tm{};
    if (localtime_r(&t, &tm) == nullptr) return 0;
    // Year, month and day are packed so that comparing numbers compares days: 5 March 2024 gives
    // 20240305.
    return (tm.tm_year + 1900L) * 10000L + (tm.tm_mon + 1L) * 100L + tm.tm_mday;
}

bool isFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

} // namespace

int dirmake(const fs::path& dir) {
    std::error_code ec;
    if (fs::is_directory(dir, ec)) return 0;
    fs::create_directories(dir, ec);
    // The outcome is judged by whether the directory now exists, so a regular file in the way
    // gives -1.
    return fs::is_directory(dir, ec) ? 1 : -1;
}

bool filetuti(const fs::path& pathOrPattern) {
    const std::string pattern = pathOrPattern.filename().string();
    if (pattern.empty()) return false;
    // wildMatch takes the dot literally, while on Windows "*.*" also matches names without one.
    if (pattern == "*.*") return filetuti(pathOrPattern.parent_path() / "*");
    fs::path dir = pathOrPattern.parent_path();
    // A bare file name has no parent, and an empty path cannot be listed.
    if (dir.empty()) dir = ".";
    std::error_code ec;
    // The exact name is the common case and needs no listing.
    if (pattern.find_first_of("*?") == std::string::npos && isFile(pathOrPattern)) return true;
    // Names without wildcards come here too, as the file may differ in letter case. Only the last
    // component is matched this way; the directory part is used as given.
    for (fs::directory_iterator it(dir, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        if (!wildMatch(pattern, it->path().filename().string())) continue;
        std::error_code typeEc;
        if (it->is_regular_file(typeEc)) return true;
    }
    return false;
}

int datok(const fs::path& first, const fs::path& second) {
    if (!isFile(first)) return 0;
    if (!isFile(second)) return 1;
    // Times within a day do not count: two files of the same day give 1 in either order.
    return modificationDay(first) < modificationDay(second) ? -1 : 1;
}

} // namespace wz::core
