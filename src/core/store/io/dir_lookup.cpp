/*
 * Finds files on a case-sensitive file system by names whose letter case may differ. Names are
 * decoded from UTF-8 and compared code point by code point after folding; a directory search tries
 * the exact name first and scans the entries only when that fails. Whole paths are resolved by
 * repeating this search for each part. Table lookup along the search path and the naming of a
 * table's companion files are built on the same search.
 */
#include "core/store/io/dir_lookup.h"

#include "core/store/io/ascii.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>

namespace wz::store {
namespace {

// lstat does not follow links, so a symbolic link counts even when its target is gone. Directories
// count too, and any failure of the call reads as "not there".
bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Decodes one UTF-8 sequence at s[i]; a broken byte is returned as itself (as 0xDC00 + byte,
// outside the Latin range) so broken names still compare byte for byte.
char32_t nextCodePoint(std::string_view s, size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    auto cont = [&](size_t k) {
        return i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    };
    auto bits = [&](size_t k) { return char32_t(static_cast<unsigned char>(s[i + k]) & 0x3F); };
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    if ((b0 & 0xE0) == 0xC0 && cont(1)) {
        char32_t c = (char32_t(b0 & 0x1F) << 6) | bits(1);
        i += 2;
        return c;
    }
    if ((b0 & 0xF0) == 0xE0 && cont(1) && cont(2)) {
        char32_t c = (char32_t(b0 & 0x0F) << 12) | (bits(1) << 6) | bits(2);
        i += 3;
        return c;
    }
    if ((b0 & 0xF8) == 0xF0 && cont(1) && cont(2) && cont(3)) {
        char32_t c = (char32_t(b0 & 0x07) << 18) | (bits(1) << 12) | (bits(2) << 6) | bits(3);
        i += 4;
        return c;
    }
    ++i;
    return 0xDC00 + b0;
}

// Simple case folding of Basic Latin, Latin-1 and Latin Extended-A: enough for Hungarian and
// the other names a Windows installation brings.
char32_t fold(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
    // 0xD7 is the multiplication sign; adding 32 would make it equal to the division sign 0xF7.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    if (c == 0x178) return 0xFF; // Ÿ
    // Here capitals are even and their small letters follow, so setting the low bit folds both.
    if (c >= 0x100 && c <= 0x137) return c | 1;
    // In this range capitals are odd, so the pairs are shifted by one: 0x139 gives 0x13A, and
    // 0x13A stays.
    if (c >= 0x139 && c <= 0x148) return (c & 1) ? c + 1 : c;
    // Even capitals again: Ő, 0x150, gives 0x151 and Ű, 0x170, gives 0x171.
    if (c >= 0x14A && c <= 0x177) return c | 1;
    if (c >= 0x179 && c <= 0x17E) return (c & 1) ? c + 1 : c;
    return c;
}

std::string joinPath(const std::string& dir, const std::string& name) {
    // An empty directory means the current one; adding a slash would turn the name into a path
    // from the root.
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

bool endsWithDbf(std::string_view name) {
    return name.size() >= 4 && namesEqualFolded(name.substr(name.size() - 4), ".dbf");
}

} // namespace

bool namesEqualFolded(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (fold(nextCodePoint(a, i)) != fold(nextCodePoint(b, j))) return false;
    }
    // Both names must be used up, so a name never equals a longer one that starts with it.
    return i == a.size() && j == b.size();
}

std::optional<std::string> findInDirectory(const std::string& dir, std::string_view name) {
    // Takes a single path component; findFile() is the one that walks through directories.
    if (name.empty() || name.find('/') != std::string_view::npos) return std::nullopt;
    const std::string exact = joinPath(dir, std::string(name));
    // An exact match wins over other spellings, whatever their byte order, and saves reading the
    // directory.
    if (exists(exact)) return exact;

    std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.empty() ? "." : dir.c_str()), ::closedir);
    if (!d) return std::nullopt;
    std::optional<std::string> best;
    while (const dirent* e = ::readdir(d.get())) {
        std::string_view entry(e->d_name);
        if (entry == "." || entry == "..") continue;
        // Byte order picks the same one of several matches (foo.dbf and FOO.DBF) every time.
        if (namesEqualFolded(entry, name) && (!best || entry < *best)) best = std::string(entry);
    }
    if (!best) return std::nullopt;
    return joinPath(dir, *best);
}

std::optional<std::string> findFile(const std::string& pathOrName) {
    if (pathOrName.empty()) return std::nullopt;
    if (exists(pathOrName)) return pathOrName;

    // Rebuilds the path part by part, replacing each with the spelling found on disk. The match
    // for a part is final: when a later part is missing, no other spelling of an earlier one is
    // tried.
    std::string current = pathOrName.front() == '/' ? "/" : "";
    size_t pos = 0;
    while (pos < pathOrName.size()) {
        size_t end = pathOrName.find('/', pos);
        if (end == std::string::npos) end = pathOrName.size();
        const std::string part = pathOrName.substr(pos, end - pos);
        pos = end + 1;
        // Leading and doubled slashes give empty parts, which add nothing.
        if (part.empty()) continue;
        if (part == "." || part == "..") {
            current = joinPath(current, part);
            continue;
        }
        auto found = findInDirectory(current, part);
        if (!found) return std::nullopt;
        current = std::move(*found);
    }
    return current;
}

std::string companionPath(const std::string& dbfPath, std::string_view ext) {
    if (!ext.empty() && ext.front() == '.') ext.remove_prefix(1);
    const size_t slash = dbfPath.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : dbfPath.substr(0, slash);
    const std::string base = slash == std::string::npos ? dbfPath : dbfPath.substr(slash + 1);
    const size_t dot = base.rfind('.');
    // A dot at the start does not begin an extension, so ".dbf" is all stem.
    const std::string stem = dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
    const std::string tableExt = stem.size() == base.size() ? "" : base.substr(dot + 1);

    std::string newExt(ext);
    if (!tableExt.empty()) {
        // Letter by letter, so Foo.Dbf gives Foo.Cdx.
        for (size_t k = 0; k < newExt.size(); ++k) {
            // Past the end of the table's extension its last letter sets the case. A model that is
            // no ASCII letter leaves the new one as given.
            const char model = k < tableExt.size() ? tableExt[k] : tableExt.back();
            if (isAsciiUpper(model))
                newExt[k] = asciiUpper(newExt[k]);
            else if (isAsciiLower(model))
                newExt[k] = asciiLower(newExt[k]);
        }
    } else {
        bool anyUpper = false, anyLower = false;
        for (char c : stem) {
            anyUpper |= isAsciiUpper(c);
            anyLower |= isAsciiLower(c);
        }
        // Without an extension the stem decides: FOO gives FOO.CDX, while Foo and 123 give a small
        // cdx.
        for (char& c : newExt) c = anyUpper && !anyLower ? asciiUpper(c) : asciiLower(c);
    }
    const std::string name = stem + "." + newExt;
    // For a file directly under the root dir is empty, which would mean the current directory, so
    // "/" is passed instead.
    if (auto found = findInDirectory(dir.empty() && slash == 0 ? "/" : dir, name)) return *found;
    // With no such file on disk the result is the path it would have, so a returned path does not
    // prove that the file exists.
    return joinPath(slash == 0 ? "/" : dir, name);
}

std::optional<std::string> SearchPath::find(std::string_view tableName) const {
    if (tableName.empty()) return std::nullopt;
    std::string name(tableName);
    // A name with a slash is a path and bypasses dirs_; it is tried as given, then with .dbf
    // added.
    if (name.find('/') != std::string::npos) {
        if (auto found = findFile(name)) return found;
        return endsWithDbf(name) ? std::nullopt : findFile(name + ".dbf");
    }
    if (!endsWithDbf(name)) name += ".dbf";
    // The order of dirs_ decides: the first directory with a match wins, even if a later one has
    // the exact spelling.
    for (const auto& dir : dirs_) {
        if (auto found = findInDirectory(dir, name)) return found;
    }
    return std::nullopt;
}

} // namespace wz::store
