// The integrity check compares every tag with the table it indexes: an index that no longer
// holds each record's key once, in order, is reported by tag; a sound one, with equal keys and
// deleted records among its entries, is not.
#include "core/store/session.h"
#include "store_fixture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace wz::store;
using wz::test::TempDir;

namespace {

namespace fs = std::filesystem;

// The two header values needed to find a record's bytes in the file without going through the
// store.
struct Layout {
    uint64_t headerLength = 0, recordLength = 0;
};

// Both lengths are 16-bit little-endian numbers in the table's header, at bytes 8 and 10: bytes
// 0x41 0x01 give 0x41 + 256 = 321.
Layout layoutOf(const std::string& dbf) {
    std::ifstream in(dbf, std::ios::binary);
    unsigned char h[12] = {};
    in.read(reinterpret_cast<char*>(h), sizeof h);
    return {uint64_t(h[8] | h[9] << 8), uint64_t(h[10] | h[11] << 8)};
}

std::string readAt(const std::string& path, uint64_t offset, size_t n) {
    std::ifstream in(path, std::ios::binary);
    in.seekg(std::streamoff(offset));
    std::string s(n, '\0');
    in.read(s.data(), std::streamsize(n));
    return s;
}

// Opening with in as well as out keeps the existing contents; out alone would truncate the table
// to nothing before the write.
void writeAt(const std::string& path, uint64_t offset, const std::string& bytes) {
    std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(std::streamoff(offset));
    f.write(bytes.data(), std::streamsize(bytes.size()));
}

// Record numbers start at 1, so record 1 lies right after the header. With a header of 321 bytes
// and records of 50, record 4 starts at 321 + 3 * 50 = 471.
uint64_t recordOffset(const Layout& l, uint32_t recno) {
    return l.headerLength + (recno - 1) * l.recordLength;
}

// Eight records, names repeating (ties ordered by record number), the third deleted, a
// descending tag beside the ascending ones.
std::string makeTable(const TempDir& dir, const std::string& name) {
    const std::string path = wz::test::makeHeaderTable(
        dir, name, 8, {"Béla", "Anna", "Béla", "Cili", "Anna", "Dóra", "Béla", "Anna"});
    Session s;
    Table& t = s.open(path, openOptions("", "", true));
    std::vector<idx::TagDef> tags = wz::test::headerTags();
    tags.push_back({"nevdesc", "nev", idx::KeyType::Text, true});
    t.rebuildIndex(tags);
    t.goTo(3);
    t.deleteRecord();
    return path;
}

// Repair on opening is turned off so that the check meets the index as the damage left it.
std::vector<std::string> checkOf(const std::string& path) {
    Session s;
    OpenOptions o;
    o.repairIndex = false;
    return s.open(path, o).check();
}

// The words after the tag name keep a name from matching a longer one: a report about nevdesc does
// not count as one about nev.
bool reports(const std::vector<std::string>& problems, const std::string& tag) {
    for (const auto& p : problems)
        if (p.find("tag " + tag + " does not match") != std::string::npos) return true;
    return false;
}

} // namespace

TEST(TableCheck, ATagThatNoLongerFitsItsTableIsReportedByName) {
    struct Case {
        const char* what;
        std::vector<std::string> tags; // reported; empty: the table is sound
        std::function<void(const TempDir&, const std::string&)> damage;
    };
    // Offset of nev within a record, 65: the deletion flag's byte, then the widths of the fields
    // before it.
    const int nevOffset = 1 + 6 + 8 + 18 + 20 + 12;
    const std::vector<Case> cases = {
        {"sound", {}, [](const TempDir&, const std::string&) {}},
        {"a name changed behind the index",
         {"nev", "nevdesc"},
         [&](const TempDir&, const std::string& dbf) {
             // Record 4 held "Cili". Both tags keyed on nev still carry that name, while the other
             // three tags' fields are untouched.
             writeAt(dbf, recordOffset(layoutOf(dbf), 4) + nevOffset, "Zoltán");
         }},
        {"two records swapped in the table",
         {"sorszam", "datum", "orvos", "nev", "nevdesc"},
         [](const TempDir&, const std::string& dbf) {
             const Layout l = layoutOf(dbf);
             // Both records are read before either is written, or the second write would put back
             // bytes already overwritten. Records 2 and 6 have different names (Anna and Dóra), so
             // the nev tags are wrong too.
             const std::string a = readAt(dbf, recordOffset(l, 2), l.recordLength);
             const std::string b = readAt(dbf, recordOffset(l, 6), l.recordLength);
             writeAt(dbf, recordOffset(l, 2), b);
             writeAt(dbf, recordOffset(l, 6), a);
         }},
        {"the index of another table of the same shape",
         {"nev", "nevdesc"},
         [](const TempDir& dir, const std::string& dbf) {
             const std::string other = wz::test::makeHeaderTable(
                 dir, "other", 8, {"Anna", "Béla", "Cili", "Dóra", "Ede", "Feri", "Géza", "Hedi"});
             {
                 // The inner block ends the session before its index file is copied.
                 Session s;
                 Table& t = s.open(other, openOptions("", "", true));
                 std::vector<idx::TagDef> tags = wz::test::headerTags();
                 tags.push_back({"nevdesc", "nev", idx::KeyType::Text, true});
                 t.rebuildIndex(tags);
                 // The same record is deleted as in makeTable, so the two tables differ in their
                 // names and not in their deletions.
                 t.goTo(3);
                 t.deleteRecord();
             }
             const std::string cdx = dbf.substr(0, dbf.size() - 4) + ".cdx";
             fs::copy_file(dir.file("other.cdx"), cdx, fs::copy_options::overwrite_existing);
             fs::remove(other);
             fs::remove(dir.file("other.cdx"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder for each case keeps one case's damage out of the next.
        TempDir dir;
        const std::string dbf = makeTable(dir, "forg");
        c.damage(dir, dbf);
        const std::vector<std::string> problems = checkOf(dbf);
        if (c.tags.empty()) {
            // The whole list must be empty here, so a problem that names no tag fails the sound
            // case as well.
            EXPECT_EQ(problems, std::vector<std::string>{});
        }
        for (const char* tag : {"sorszam", "datum", "orvos", "nev", "nevdesc"}) {
            // Each tag is checked both ways: a damaged tag left out fails, and so does a sound tag
            // reported.
            const bool expected = std::find(c.tags.begin(), c.tags.end(), tag) != c.tags.end();
            EXPECT_EQ(reports(problems, tag), expected) << tag;
        }
        // A damaged table would fail the check every test's folder gets at its end.
        if (!c.tags.empty()) {
            fs::remove(dbf);
            fs::remove(dir.file("forg.cdx"));
        }
    }
}
