// Linked into the store's test binaries: when a test's temporary folder goes, every table in
// it is opened as it was left and put through the store's integrity check (the table file and
// every tag against it), so each test ends with that check without asking for it. A damaged
// index is reported, never rebuilt, and a table that no longer opens is a failure too.
#include "core/store/session.h"
#include "core/store/store_error.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

namespace wz::test {
namespace {

namespace fs = std::filesystem;

bool isTable(const fs::path& p) {
    std::string ext = p.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".dbf";
}

void checkTablesIn(const std::string& dir) {
    std::vector<fs::path> tables;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::end(it);
         it.increment(ec))
        if (it->is_regular_file(ec) && isTable(it->path())) tables.push_back(it->path());
    std::sort(tables.begin(), tables.end());
    for (const fs::path& path : tables) {
        try {
            store::Session s;
            store::OpenOptions o;
            o.alias = "checked";
            o.repairIndex = false;
            for (const std::string& problem : s.open(path.string(), o).check())
                ADD_FAILURE() << "integrity check: " << problem;
        } catch (const std::exception& e) {
            ADD_FAILURE() << "integrity check: " << path.string() << " does not open: " << e.what();
        }
    }
}

const bool installed = [] {
    TempDir::beforeRemoval() = checkTablesIn;
    return true;
}();

} // namespace
} // namespace wz::test
