/*
 * Checks file lookup that ignores letter case against real files in a temporary directory, from
 * single names and whole paths to a table's companion files and a search path. Expected results
 * carry the spelling stored on disk, so a lookup that only echoes the name it was asked for fails.
 * The fixture creates its files anew for each test, while the search path test builds directories
 * of its own.
 */
#include "core/store/io/dir_lookup.h"

#include "io_test_support.h"

namespace wz::store {
namespace {

using testing::TempDir;
using testing::writeFile;

// An installation as copied from Windows: names in mixed letter case.
class DirLookupTest : public ::testing::Test {
protected:
    // X.DBF and x.dbf have to exist side by side, so the temporary directory must be on a file
    // system that tells letter case apart.
    void SetUp() override {
        for (const char* name :
             {"FOO.DBF", "bar.cdx", "Árvíztűrő.dbf", "Mixed.Dbf", "X.DBF", "x.dbf"})
            writeFile(dir_ / name, "t");
        dir_.mkdir("DATA");
        writeFile(dir_ / "DATA/Org.Dbf", "t");
    }
    TempDir dir_;
};

TEST_F(DirLookupTest, FindsNamesInAnyLetterCase) {
    struct Case {
        const char* asked;
        const char* found; // nullptr: not found
    };
    // X.dbf is on disk in neither spelling, and both X.DBF and x.dbf match it. X.DBF is taken
    // because 'X' (0x58) comes before 'x' (0x78).
    const Case cases[] = {
        {"FOO.DBF", "FOO.DBF"},
        {"foo.dbf", "FOO.DBF"},
        {"Foo.Dbf", "FOO.DBF"},
        {"BAR.CDX", "bar.cdx"},
        {"árvíztűrő.DBF", "Árvíztűrő.dbf"},
        {"ÁRVÍZTŰRŐ.DBF", "Árvíztűrő.dbf"},
        {"arvizturo.dbf", nullptr}, // accents are letters of their own
        {"foo.db", nullptr},
        {"foo.dbf ", nullptr},
        {"data", "DATA"},
        // Exact name wins; otherwise the first in byte order, every time.
        {"x.dbf", "x.dbf"},
        {"X.dbf", "X.DBF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        const auto found = findInDirectory(dir_.path(), c.asked);
        if (c.found)
            EXPECT_EQ(found, dir_ / c.found);
        else
            EXPECT_EQ(found, std::nullopt);
    }
    // A missing directory counts as not found and does not throw.
    EXPECT_EQ(findInDirectory(dir_ / "nowhere", "foo.dbf"), std::nullopt);
}

TEST_F(DirLookupTest, FoldsTheLatinLettersOfUtf8Names) {
    EXPECT_TRUE(namesEqualFolded("ŐSZ ÜGY ÉÁÓÚÖÜ", "ősz ügy éáóúöü"));
    // Ő and ő are U+0150 and U+0151, but Ł and ł are U+0141 and U+0142. The capital is even in one
    // pair and odd in the other, so a fold that only sets the lowest bit fails here.
    EXPECT_TRUE(namesEqualFolded("ŁÓDŹ ČŠŽ", "łódź čšž"));
    EXPECT_FALSE(namesEqualFolded("ő", "ö"));
    EXPECT_FALSE(namesEqualFolded("ab", "abc"));
    // Broken UTF-8 compares byte for byte and does not run past the end.
    EXPECT_TRUE(namesEqualFolded("A\xC3", "a\xC3"));
    EXPECT_FALSE(namesEqualFolded("\xC3", "\xC4"));
}

TEST_F(DirLookupTest, FindFileLooksUpEveryComponent) {
    EXPECT_EQ(findFile(dir_ / "DATA/Org.Dbf"), dir_ / "DATA/Org.Dbf");
    EXPECT_EQ(findFile(dir_ / "data/ORG.DBF"), dir_ / "DATA/Org.Dbf");
    // The parts "." and ".." stay in the result as asked; the path is not normalized. Only real
    // names change to their stored spelling, here Data and data to DATA.
    EXPECT_EQ(findFile(dir_ / "./Data/../data/org.dbf"), dir_ / "./DATA/../DATA/Org.Dbf");
    EXPECT_EQ(findFile(dir_ / "data/missing.dbf"), std::nullopt);
    EXPECT_EQ(findFile(dir_ / "nodir/org.dbf"), std::nullopt);
    EXPECT_EQ(findFile(""), std::nullopt);
}

TEST_F(DirLookupTest, CompanionTakesAnExistingFileOrTheTablesLetterCase) {
    struct Case {
        const char* table;
        const char* ext;
        const char* companion;
    };
    // The extension may come with or without its dot. When no companion exists, its case follows
    // the table name as asked, letter by letter: Dbf gives Cdx. The table itself need not exist,
    // as BAR.DBF shows.
    const Case cases[] = {
        {"FOO.DBF", ".cdx", "FOO.CDX"},
        {"FOO.DBF", "FPT", "FOO.FPT"},
        {"foo.dbf", "cdx", "foo.cdx"},
        {"Mixed.Dbf", ".cdx", "Mixed.Cdx"},
        {"BAR.DBF", ".cdx", "bar.cdx"}, // exists in another case
        {"Árvíztűrő.dbf", ".fpt", "Árvíztűrő.fpt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + c.ext);
        EXPECT_EQ(companionPath(dir_ / c.table, c.ext), dir_ / c.companion);
    }
    // Without an extension to copy from, the case comes from the name itself.
    EXPECT_EQ(companionPath("NOEXT", "cdx"), "NOEXT.CDX");
    EXPECT_EQ(companionPath("noext", "cdx"), "noext.cdx");
}

TEST(SearchPathTest, LooksUpBareNamesInOrderAndPathsAsGiven) {
    TempDir dir;
    const std::string first = dir.mkdir("first");
    const std::string second = dir.mkdir("SECOND");
    writeFile(first + "/t.dbf", "1");
    writeFile(second + "/T.DBF", "2");
    writeFile(second + "/U.dbf", "2");
    // A third table of the same name outside both search directories, so the result shows which
    // place was searched.
    writeFile(dir / "t.dbf", "0");

    SearchPath sp;
    EXPECT_EQ(sp.find("t"), std::nullopt);
    sp.setDirectories({first, second});
    // A bare name without an extension also finds the .dbf file.
    EXPECT_EQ(sp.find("T"), first + "/t.dbf");
    EXPECT_EQ(sp.find("t.DBF"), first + "/t.dbf");
    EXPECT_EQ(sp.find("u"), second + "/U.dbf");
    EXPECT_EQ(sp.find("v"), std::nullopt);
    // Both directories hold a table t, so reversing them must change the answer.
    sp.setDirectories({second, first});
    EXPECT_EQ(sp.find("t"), second + "/T.DBF");
    // A directory part bypasses the search path.
    EXPECT_EQ(sp.find(dir / "T"), dir / "t.dbf");
    EXPECT_EQ(sp.find(dir.path() + "/second/u.dbf"), second + "/U.dbf");
    // U.dbf exists only in SECOND. A path that names another directory must not fall back to the
    // search directories.
    EXPECT_EQ(sp.find(dir / "u"), std::nullopt);
}

} // namespace
} // namespace wz::store
