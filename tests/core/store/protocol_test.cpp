// The open-table protocol and finding tables by name: a screen closes exactly what it
// opened; a bare name is found through the search path; names match whatever their case.
#include "store_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace wz::store;
using wz::test::TempDir;

TEST(Protocol, KinyitOpensOnceAndBecsukClosesWhatItGot) {
    TempDir dir;
    std::string forg = wz::test::makeHeaderTable(dir, "forg", 2);
    std::string tet = wz::test::makeHeaderTable(dir, "forgtet", 2);
    Session s;
    std::string caller = s.kinyit(forg);
    EXPECT_EQ(caller, "FORG,");
    // A screen opened from the caller gets "" for the table the caller holds.
    std::string screen = s.kinyit(forg, "", "sorszam") + s.kinyit(tet, "tetelek", "sorszam");
    EXPECT_EQ(screen, "TETELEK,");
    EXPECT_EQ(s.table("forg").order(), ""); // left in the order it had
    s.becsuk(screen);
    EXPECT_TRUE(s.isOpen("forg"));
    EXPECT_FALSE(s.isOpen("tetelek"));
    // An empty entry ends the list.
    s.kinyit(tet);
    s.becsuk("FORG,,FORGTET,");
    EXPECT_FALSE(s.isOpen("forg"));
    EXPECT_TRUE(s.isOpen("forgtet"));
    // Aliases not open are skipped; the result is always true.
    EXPECT_TRUE(s.becsuk("NINCS,FORGTET,"));
    EXPECT_FALSE(s.isOpen("forgtet"));
    EXPECT_EQ(s.becsuk(s.kinyit(forg) + s.kinyit(forg)), true);
    EXPECT_FALSE(s.isOpen("forg"));
}

TEST(Protocol, MissingTableAndTableHeldExclusively) {
    TempDir dir;
    std::string forg = wz::test::makeHeaderTable(dir, "forg", 1);
    Session s;
    try {
        s.kinyit(dir.file("nincs.dbf"));
        FAIL();
    } catch (const StoreError& e) {
        EXPECT_EQ(e.code(), ErrorCode::NotFound);
        EXPECT_NE(std::string(e.what()).find("nincs"), std::string::npos);
    }
    s.kinyit(forg, "", "", true);
    Session other;
    EXPECT_THROW(other.kinyit(forg), StoreError);
}

TEST(Protocol, NamesMatchCaseInsensitivelyAndBareNamesUseTheSearchPath) {
    TempDir dir;
    std::filesystem::create_directories(dir.file("D123456"));
    std::filesystem::create_directories(dir.file("DATA"));
    // Files as they arrive from Windows: upper-case names, companion index in any case.
    wz::test::TempDir scratch;
    std::string made = wz::test::makeHeaderTable(scratch, "forg", 3);
    std::filesystem::copy_file(made, dir.file("D123456/FORG.DBF"));
    std::filesystem::copy_file(scratch.file("forg.cdx"), dir.file("D123456/Forg.Cdx"));
    std::string oep = wz::test::makeHeaderTable(scratch, "oep", 1);
    std::filesystem::copy_file(oep, dir.file("DATA/OEP.DBF"));
    std::string main = wz::test::makeHeaderTable(dir, "forg", 1); // the main directory's own

    Session s;
    s.searchPath().setDirectories({dir.path(), dir.file("D123456"), dir.file("DATA")});
    // The main directory comes first.
    EXPECT_EQ(s.open("FORG", openOptions("m")).recordCount(), 1u);
    EXPECT_EQ(s.open(dir.file("d123456/forg.dbf"), openOptions("o", "sorszam")).recordCount(), 3u);
    EXPECT_TRUE(s.table("o").seek(std::string("     3")));
    EXPECT_EQ(s.open("oep").recordCount(), 1u);
    // The index found in its other letter case was used, not rebuilt beside it.
    EXPECT_FALSE(std::filesystem::exists(dir.file("D123456/FORG.CDX")));
}

TEST(Protocol, ReadOnlyFilesAreReadAndNeverWritten) {
    TempDir dir;
    std::string path = wz::test::makeHeaderTable(dir, "forg", 2);
    std::filesystem::remove(dir.file("forg.cdx"));
    std::filesystem::permissions(path, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
    Session s;
    Table& t = s.open(path);
    EXPECT_TRUE(t.readOnly());
    EXPECT_EQ(t.recordCount(), 2u);
    EXPECT_FALSE(std::filesystem::exists(dir.file("forg.cdx"))); // no index made beside it
    t.goTo(1);
    EXPECT_THROW(t.replace("nev", std::string("x")), StoreError);
    EXPECT_THROW(t.appendBlank(), StoreError);
    EXPECT_EQ(t.recordCount(), 2u);
}
