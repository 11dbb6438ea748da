/*
 * Copies the files of one directory whose names fit a wildcard pattern into another, and rebuilds
 * the indexes of a directory's tables. Copy problems go to the caller's callback and are counted,
 * while the rebuild works through the caller's store session, one table at a time.
 */
#include "settlement/year_end_copy.h"

#include "core/platform/files.h"
#include "core/store/store_error.h"

#include <cctype>
#include <filesystem>

namespace wz::settlement {
namespace {

char lower(char c) {
    // `std::tolower` is undefined for negative values, which a plain char can hold for an accented
    // letter's bytes, hence the cast.
    return char(std::tolower(static_cast<unsigned char>(c)));
}

bool matchFrom(std::string_view n, std::string_view p) {
    while (!p.empty()) {
        if (p[0] == '*') {
            p.remove_prefix(1);
            // The star is tried against each possible length, from nothing up to the whole rest of
            // the name. For "forg.dbf" and "*.dbf" the match comes at i = 4; with "*" alone it
            // comes at i = n.size(), where both views are empty.
            for (size_t i = 0; i <= n.size(); ++i)
                if (matchFrom(n.substr(i), p)) return true;
            return false;
        }
        if (n.empty() || (p[0] != '?' && lower(p[0]) != lower(n[0]))) return false;
        n.remove_prefix(1);
        p.remove_prefix(1);
    }
    return n.empty();
}

bool endsWithNoCase(std::string_view s, std::string_view tail) {
    if (s.size() < tail.size()) return false;
    for (size_t i = 0; i < tail.size(); ++i)
        if (lower(s[s.size() - tail.size() + i]) != lower(tail[i])) return false;
    return true;
}

} // namespace

bool nameMatches(std::string_view name, std::string_view pattern) {
    return matchFrom(name, pattern);
}

int copyMatchingFiles(const std::string& from, const std::string& to, std::string_view pattern,
                      const CopyFailure& onFailure) {
    namespace fs = std::filesystem;
    int failures = 0;
    if (!core::makeDirectory(to)) {
        onFailure(to, "a könyvtár nem hozható létre");
        return 1;
    }
    std::vector<core::DirEntry> entries;
    try {
        entries = core::listDirectory(from);
    } catch (const std::exception& e) {
        onFailure(from, e.what());
        return 1;
    }
    for (const core::DirEntry& e : entries) {
        if (e.directory || !nameMatches(e.name, pattern)) continue;
        // The try block is inside the loop, so one unreadable file does not keep the later ones
        // from being copied.
        try {
            core::copyFile(fs::path(from) / e.name, fs::path(to) / e.name);
        } catch (const std::exception& ex) {
            ++failures;
            onFailure((fs::path(from) / e.name).string(), ex.what());
        }
    }
    return failures;
}

void reindexDirectory(store::Session& session, const std::string& dir) {
    namespace fs = std::filesystem;
    for (const core::DirEntry& e : core::listDirectory(dir)) {
        if (e.directory || !endsWithNoCase(e.name, ".dbf")) continue;
        const std::string stem = e.name.substr(0, e.name.size() - 4);
        // The stem is the name without its four-character ending; a table with no .cdx beside it
        // is passed over.
        if (!core::findEntry(dir, stem + ".cdx")) continue;
        store::OpenOptions o = store::openOptions("reindex_" + stem, {}, true);
        o.repairIndex = false;
        store::Table& t = session.open((fs::path(dir) / e.name).string(), o);
        t.reindex();
        session.close(o.alias);
    }
}

} // namespace wz::settlement
