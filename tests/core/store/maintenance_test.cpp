// Structure changes, pack, zap and index repair on tables that hold deleted records: every
// record and every other value is kept, and the tags follow.
#include "store_fixture.h"

#include "core/store/dbf/dbf_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace wz::store;
using wz::test::TempDir;

namespace {

// Leaves forg.dbf with five records, of which 2 ("bő") and 4 ("dű") are marked deleted but still
// stored. The local session ends on return, before the caller opens the path, often for exclusive
// use.
std::string makeWithDeleted(const TempDir& dir) {
    std::string path = wz::test::makeHeaderTable(dir, "forg", 5, {"ár", "bő", "cé", "dű", "év"});
    Session s;
    Table& t = s.open(path);
    t.goTo(2);
    t.deleteRecord();
    t.goTo(4);
    t.deleteRecord();
    return path;
}

// Walks in the table's current order with deleted records shown, and puts "*" before the value of
// a deleted one, so a blank field in a deleted record gives just "*". The walk ends past the last
// record and turns showing deleted off whatever it was before; callers must position the table
// again before reading a field.
std::vector<std::string> column(Table& t, const char* field) {
    std::vector<std::string> out;
    t.setShowDeleted(true);
    for (t.goTop(); !t.eof(); t.skip()) out.push_back((t.deleted() ? "*" : "") + t.trimmed(field));
    t.setShowDeleted(false);
    return out;
}

} // namespace

TEST(Maintenance, AddAndWidenFieldsKeepEveryRecordAndValue) {
    TempDir dir;
    std::string path = makeWithDeleted(dir);
    Session s;
    Table& t = s.open(path, openOptions("", "", true));
    t.addField({"ENGSZAM", 'C', 25});
    t.addField({"HR100", 'L', 1});
    t.widenField("nev", 40);
    // sorszam is the key of a tag as well as a field, so this change alters both the record layout
    // and the index key width.
    t.widenField("sorszam", 8);
    EXPECT_EQ(t.field(t.fieldIndex("nev")).length, 40);
    EXPECT_EQ(column(t, "nev"), (std::vector<std::string>{"ár", "*bő", "cé", "*dű", "év"}));
    EXPECT_EQ(column(t, "engszam"), (std::vector<std::string>{"", "*", "", "*", ""}));
    // column() left the table at its end, so a record has to be chosen before fields are read.
    t.goTo(3);
    EXPECT_EQ(t.text("sorszam"), "     3  "); // text kept, padded
    EXPECT_EQ(t.number("sertek"), Decimal(305, 2));
    EXPECT_FALSE(t.logical("hr100"));
    // The tags were rebuilt over the new layout.
    t.setOrder("sorszam");
    // The key is still six characters although the field now has eight; it matches because
    // trailing blanks do not count in a seek.
    EXPECT_TRUE(t.seek(std::string("     5")));
    EXPECT_TRUE(t.check().empty());
    // Doing it again changes nothing.
    t.addField({"ENGSZAM", 'C', 25});
    // Asking for 30 when the field already has 40 must leave it at 40: widening does not shorten a
    // field.
    t.widenField("nev", 30);
    EXPECT_EQ(t.field(t.fieldIndex("nev")).length, 40);
}

TEST(Maintenance, PackAndZap) {
    TempDir dir;
    std::string path = makeWithDeleted(dir);
    Session s;
    Table& t = s.open(path, openOptions("", "nev", true));
    // Only records 1, 3 and 5 survive and are renumbered 1 to 3. The nev tag has to follow: "év"
    // was record 5 and the seek below must land on 3.
    t.pack();
    EXPECT_EQ(t.recordCount(), 3u);
    EXPECT_EQ(column(t, "nev"), (std::vector<std::string>{"ár", "cé", "év"}));
    EXPECT_TRUE(t.seek(std::string("év")));
    EXPECT_EQ(t.recno(), 3u);
    EXPECT_TRUE(t.check().empty());
    t.zap();
    EXPECT_EQ(t.recordCount(), 0u);
    t.goTop();
    EXPECT_TRUE(t.eof());
}

// The table is opened shared here, so pack must refuse with an exception. The count of five,
// deleted records included, shows that nothing was dropped before it threw.
TEST(Maintenance, MaintenanceNeedsExclusiveUse) {
    TempDir dir;
    std::string path = makeWithDeleted(dir);
    Session s;
    Table& t = s.open(path);
    EXPECT_THROW(t.pack(), StoreError);
    EXPECT_EQ(t.recordCount(), 5u);
}

// Each case damages the index, or the table beneath it, while no session has the files open. The
// following open must then give a working sorszam tag without reporting an error.
TEST(Maintenance, UnusableIndexFilesAreRebuiltFromTheTable) {
    struct Case {
        const char* what;
        void (*spoil)(const std::string& cdx, const std::string& dbf);
    } cases[] = {
        {"missing",
         [](const std::string& cdx, const std::string&) { std::filesystem::remove(cdx); }},
        {"foreign",
         [](const std::string& cdx, const std::string&) {
             // A FoxPro compound index header: not our format.
             std::ofstream(cdx, std::ios::binary | std::ios::trunc)
                 << std::string("\x00\x04\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00", 12)
                 << std::string(1000, 'x');
         }},
        {"damaged",
         [](const std::string& cdx, const std::string&) {
             // Opening for both input and output overwrites in place; output alone would truncate
             // the file. The eight bytes land at offset 4196, beyond the first 4096 bytes, so the
             // start of the file stays intact.
             std::fstream f(cdx, std::ios::binary | std::ios::in | std::ios::out);
             f.seekp(4096 + 100);
             f << "garbage!";
         }},
        {"stale",
         [](const std::string&, const std::string& dbf) {
             // The table replaced behind the index's back, as an update does.
             TempDir other;
             // The new table has nine live records, while the index left beside it was built for
             // five with two deleted.
             std::string fresh = wz::test::makeHeaderTable(other, "forg", 9);
             std::filesystem::copy_file(fresh, dbf,
                                        std::filesystem::copy_options::overwrite_existing);
         }},
    };
    // A fresh directory for each case keeps one kind of damage from reaching the next.
    for (const auto& c : cases) {
        TempDir dir;
        std::string path = makeWithDeleted(dir);
        std::string cdx = dir.file("forg.cdx");
        c.spoil(cdx, path);
        Session s;
        Table& t = s.open(path, openOptions("", "sorszam"));
        EXPECT_TRUE(t.hasIndex()) << c.what;
        EXPECT_TRUE(t.check().empty()) << c.what;
        // Record 3 is live both in the original table and in the nine-record replacement, so one
        // key serves all four cases.
        EXPECT_TRUE(t.seek(std::string("     3"))) << c.what;
    }
}

TEST(Maintenance, ReindexNamedTagsAndDescendingOrder) {
    TempDir dir;
    std::string path = dir.file("muvelet.dbf");
    // The table is created without tags of its own, so the order chosen below does not come from
    // this call.
    Session::createTable(path, {{"SOR", 'N', 10}, {"MUVELET", 'C', 240}});
    Session s;
    Table& t = s.open(path, openOptions("", "", true));
    for (int i = 1; i <= 5; ++i) {
        t.appendBlank();
        t.replace("sor", Decimal(i, 0));
        t.replace("muvelet", "parancs " + std::to_string(i));
    }
    t.reindex(); // the catalog's descending tag on sor
    t.setOrder("muveletsor");
    std::vector<int64_t> got;
    for (t.goTop(); !t.eof(); t.skip()) got.push_back(t.number("sor").units());
    EXPECT_EQ(got, (std::vector<int64_t>{5, 4, 3, 2, 1}));
    // In a descending order skip() moves to the next smaller key, so from 3 it goes to 2, not 4.
    EXPECT_TRUE(t.seek(Value(Decimal(3, 0))));
    t.skip();
    EXPECT_EQ(t.number("sor").units(), 2);
}

namespace {

// The records of a table file as stored, each with its deleted mark.
std::vector<std::string> storedRecords(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string b(std::istreambuf_iterator<char>(in), {});
    // Reads a little-endian 16-bit number. The cast to uint8_t keeps a byte of 0x80 or more from
    // being sign-extended and spoiling the upper bits.
    auto u16 = [&](size_t at) { return size_t(uint8_t(b[at])) | size_t(uint8_t(b[at + 1])) << 8; };
    // The DBF header holds the record count in four bytes at 4, the header length at 8 and the
    // record length at 10. The record length includes the mark byte: for the table below it is 1 +
    // 4 + 10 + 8 + 8 + 1 = 32.
    const size_t count = u16(4) | u16(6) << 16, start = u16(8), len = u16(10);
    std::vector<std::string> out;
    for (size_t r = 0; r < count; ++r) out.push_back(b.substr(start + r * len, len));
    return out;
}

} // namespace

TEST(Maintenance, PackAndStructureChangesCopyRecordsByteForByte) {
    TempDir dir;
    std::string path = dir.file("napl.dbf");
    Session::createTable(path,
                         {{"KOD", 'C', 4},
                          {"OSSZEG", 'N', 10, 2},
                          {"SZORZO", 'F', 8, 3},
                          {"DATUM", 'D', 8},
                          {"JEL", 'L', 1}},
                         {{"kod", "kod", idx::KeyType::Text}});
    {
        Session s;
        Table& t = s.open(path);
        s.begin();
        for (int i = 1; i <= 6; ++i) {
            t.appendBlank();
            t.replace("kod", "k" + std::to_string(i));
            // Odd records keep their numbers, date and logical blank, as they were appended.
            if (i % 2 == 0) {
                t.replace("osszeg", Decimal(-1234 * i, 2));
                t.replace("szorzo", Decimal(1500, 3));
                t.replace("datum", Date(2024, 2, 29));
                t.replace("jel", true);
            }
            // One blank record (3) and one filled record (4) are deleted, so both kinds are also
            // among the survivors 1, 2, 5 and 6.
            if (i == 3 || i == 4) t.deleteRecord();
        }
        s.commit();
    }
    // Read only after the block above has committed and ended its session. These raw bytes are the
    // source of every expected value below.
    const std::vector<std::string> all = storedRecords(path);
    ASSERT_EQ(all.size(), 6u);
    // Offset 5 skips the mark byte and the four bytes of KOD; OSSZEG takes the next ten.
    ASSERT_EQ(all[0].substr(5, 10), std::string(10, ' ')); // a blank number really is blank
    std::vector<std::string> live;
    for (const auto& r : all)
        if (r[0] != '*') live.push_back(r);

    Session s;
    Table& t = s.open(path, openOptions("", "kod", true));
    t.pack();
    // The file is read while the session still has the table open, so pack must have put its
    // result on disk by the time it returns.
    EXPECT_EQ(storedRecords(path), live);

    t.addField({"UJ", 'C', 3});
    std::vector<std::string> added;
    // A new field goes at the end of the record, here as three blanks for the width of UJ.
    for (const auto& r : live) added.push_back(r + "   ");
    EXPECT_EQ(storedRecords(path), added);

    // A wider number keeps its stored text, right-aligned; a blank one stays blank.
    t.widenField("osszeg", 12);
    std::vector<std::string> widened;
    // Going from 10 to 12 puts two blanks in front of OSSZEG at offset 5. The same splice fits the
    // blank numbers, which simply become twelve blanks.
    for (const auto& r : added) widened.push_back(r.substr(0, 5) + "  " + r.substr(5));
    EXPECT_EQ(storedRecords(path), widened);
    EXPECT_TRUE(t.seek(std::string("k6")));
    // Record 6 was given -1234 * 6 = -7404 hundredths, that is -74.04.
    EXPECT_EQ(t.number("osszeg"), Decimal(-7404, 2));
    EXPECT_EQ(t.check(), std::vector<std::string>{});
}

TEST(Maintenance, LeftoverTemporaryFilesGoAtTheNextExclusiveOpen) {
    TempDir dir;
    std::string path = makeWithDeleted(dir);
    // These names must be recognised as belonging to forg: both suffix forms, and upper case as
    // well.
    const std::vector<std::string> leftovers = {"forg.cdx.tmp", "forg.dbf.wz-tmp-4242",
                                                "FORG.CDX.wz-tmp-77"};
    // Near misses that must survive: another table whose name merely starts with forg, an ordinary
    // file, and a suffix that is not a number.
    const std::vector<std::string> others = {"forgtet.cdx.tmp", "forg.txt", "forg.dbf.wz-tmp-x"};
    for (const auto& n : leftovers) std::ofstream(dir.file(n)) << std::string(100, 'x');
    for (const auto& n : others) std::ofstream(dir.file(n)) << "keep";
    {
        // A shared user cannot know that nobody is writing them.
        Session s;
        s.open(path);
        for (const auto& n : leftovers) EXPECT_TRUE(std::filesystem::exists(dir.file(n))) << n;
    }
    // The shared session ended with its block, so exclusive use can be had now.
    Session s;
    Table& t = s.open(path, openOptions("", "sorszam", true));
    for (const auto& n : leftovers) EXPECT_FALSE(std::filesystem::exists(dir.file(n))) << n;
    for (const auto& n : others) EXPECT_TRUE(std::filesystem::exists(dir.file(n))) << n;
    EXPECT_TRUE(t.seek(std::string("     3")));
}

TEST(Maintenance, TableOutsideTheCatalogKeepsItsTagsOverAStaleIndex) {
    TempDir dir;
    std::string path = wz::test::makeHeaderTable(dir, "napl", 4, {"a", "b", "c", "d"});
    std::string cdx = dir.file("napl.cdx");
    // Keeps the index as it was with four records, to be put back after the fifth is appended.
    std::filesystem::copy_file(cdx, dir.file("old.cdx"));
    {
        Session s;
        Table& t = s.open(path);
        t.appendBlank();
        t.replace("nev", "e");
    }
    // The table moved on behind the index's back, as a copy from elsewhere does.
    std::filesystem::copy_file(dir.file("old.cdx"), cdx,
                               std::filesystem::copy_options::overwrite_existing);
    Session s;
    Table& t = s.open(path, openOptions("", "nev"));
    // All four tags must survive the rebuild, in this order, not just the nev tag that was asked
    // for.
    EXPECT_EQ(t.tagNames(), (std::vector<std::string>{"sorszam", "datum", "orvos", "nev"}));
    EXPECT_TRUE(t.seek(std::string("e")));
    // The old index knew nothing of record 5, so finding it shows that the keys were rebuilt from
    // the table.
    EXPECT_EQ(t.recno(), 5u);
    EXPECT_EQ(t.check(), std::vector<std::string>{});
}
