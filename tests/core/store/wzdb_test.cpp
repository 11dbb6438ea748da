// The service tool's subcommands and output formats, which scripts outside the program rely on.
#include "run_program.h"
#include "store_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace wz::store;
using wz::test::runProgram;
using wz::test::TempDir;

namespace {

// A line end at the very end of the text adds no empty entry, so the size of the result is the
// number of lines printed.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// A table with one deleted record and accented text.
std::string makeTable(const TempDir& dir) {
    std::string path = wz::test::makeHeaderTable(dir, "forg", 3, {"Őry Ödön", "Bíró", "Ádám"});
    Session s;
    Table& t = s.open(path);
    // Deleting only marks record 2, so the table still counts three records. The session closes on
    // return, before the tool opens the file.
    t.goTo(2);
    t.deleteRecord();
    return path;
}

} // namespace

// The expected texts include their column spacing, because scripts may cut the output by position.
TEST(Wzdb, InfoShowsLayoutCountsAndTags) {
    TempDir dir;
    std::string path = makeTable(dir);
    auto r = runProgram(WZDB_PATH, {"info", path});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("version:       0x03"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("cp1250"), std::string::npos) << r.out;
    // The total includes the deleted record; it is not 3 plus 1.
    EXPECT_NE(r.out.find("records:       3 (1 deleted)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("SERTEK     N   12  2"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("sorszam    sorszam"), std::string::npos) << r.out;
}

TEST(Wzdb, DumpPrintsJsonLinesInStoredOrTagOrder) {
    TempDir dir;
    std::string path = makeTable(dir);
    auto plain = lines(runProgram(WZDB_PATH, {"dump", path}).out);
    ASSERT_EQ(plain.size(), 3u); // header and the two visible records
    // rfind with start position 0 can match only at the beginning, so a result of 0 means the line
    // starts with this text.
    EXPECT_EQ(
        plain[0].rfind("{\"version\":3,\"codepage\":\"cp1250\",\"fields\":[{\"name\":\"SORSZAM\","
                       "\"type\":\"C\",\"len\":6,\"dec\":0}",
                       0),
        0u)
        << plain[0];
    // The fixture gives row 1 the date 2024, month 1 + 1 % 12, day 1 + 1 % 28, which is 2
    // February. The leading blanks of SORSZAM are part of the value and stay in the output.
    EXPECT_EQ(plain[1].rfind("{\"recno\":1,\"deleted\":false,\"values\":{\"SORSZAM\":\"     1\","
                             "\"DATUM\":\"20240202\"",
                             0),
              0u)
        << plain[1];
    // Row 1 holds 1 * 100 + 5 with two decimals, so 1.05, printed without the padding of its
    // 12-character field.
    EXPECT_NE(plain[1].find("\"SERTEK\":\"1.05\""), std::string::npos) << plain[1];
    EXPECT_NE(plain[1].find("\"NEV\":\"Őry Ödön\""), std::string::npos) << plain[1];

    auto ordered = lines(runProgram(WZDB_PATH, {"dump", path, "--order", "nev", "--deleted"}).out);
    // One more line than above: the --deleted switch brings back record 2, marked as deleted.
    ASSERT_EQ(ordered.size(), 4u);
    // The order is alphabetical, not by byte: in Windows-1250 "Á" is 0xC1 and "B" is 0x42, so
    // plain byte order would put Bíró first.
    EXPECT_NE(ordered[1].find("\"recno\":3,"), std::string::npos);                 // Ádám
    EXPECT_NE(ordered[2].find("\"recno\":2,\"deleted\":true"), std::string::npos); // Bíró
    EXPECT_NE(ordered[3].find("\"recno\":1,"), std::string::npos);                 // Őry Ödön
    EXPECT_EQ(runProgram(WZDB_PATH, {"dump", path, "--order", "nincs"}).exitCode, 2);
}

TEST(Wzdb, CheckReportsProblemsAndReindexAndPackRepair) {
    TempDir dir;
    std::string path = makeTable(dir);
    // The starting point: a deleted record alone is no problem for check.
    EXPECT_EQ(runProgram(WZDB_PATH, {"check", path}).exitCode, 0);

    // An index that no longer fits the table is reported, not silently repaired.
    std::string cdx = dir.file("forg.cdx");
    std::string saved = dir.file("saved.cdx");
    // Taken while the table has three records. Put back after a fourth is appended, it makes an
    // index that lacks that record.
    std::filesystem::copy_file(cdx, saved);
    {
        // The inner scope closes the session before its index file is replaced underneath it.
        Session s;
        Table& t = s.open(path);
        t.appendBlank();
    }
    // Without overwrite_existing, copy_file reports an error when the target already exists.
    std::filesystem::copy_file(saved, cdx, std::filesystem::copy_options::overwrite_existing);
    auto bad = runProgram(WZDB_PATH, {"check", path});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_FALSE(bad.out.empty());

    auto re = runProgram(WZDB_PATH, {"reindex", path});
    EXPECT_EQ(re.exitCode, 0) << re.out;
    EXPECT_EQ(runProgram(WZDB_PATH, {"check", path}).exitCode, 0);

    // The argument is tag=expression. It adds a tag beside the four the table already has, and
    // those must survive.
    auto extra = runProgram(WZDB_PATH, {"reindex", path, "--tag", "taj=taj"});
    EXPECT_EQ(extra.exitCode, 0);
    EXPECT_NE(extra.out.find("taj taj"), std::string::npos) << extra.out;
    EXPECT_NE(extra.out.find("sorszam sorszam"), std::string::npos) << extra.out; // others kept

    auto pack = runProgram(WZDB_PATH, {"pack", path});
    EXPECT_EQ(pack.exitCode, 0);
    // The table had four records by now, three from the fixture and the blank one, and one of them
    // was deleted. The first number is what remains.
    EXPECT_EQ(pack.out, "3 records, 1 removed\n");
    EXPECT_EQ(runProgram(WZDB_PATH, {"check", path}).exitCode, 0);
}

// Damage found by check gives 1, while a dump that cannot read the table gives 2, the same code as
// an unknown subcommand.
TEST(Wzdb, DamagedTableIsReportedWithoutChangingIt) {
    TempDir dir;
    dir.keepUnchecked(); // damaged on purpose
    std::string path = makeTable(dir);
    std::filesystem::resize_file(path, 200); // cut inside the records
    // Read after the cut, so the comparison at the end covers only what the three runs of the tool
    // did.
    std::string before;
    {
        std::ifstream in(path, std::ios::binary);
        before.assign(std::istreambuf_iterator<char>(in), {});
    }
    auto r = runProgram(WZDB_PATH, {"check", path});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.out.find("forg.dbf"), std::string::npos) << r.out;
    EXPECT_EQ(runProgram(WZDB_PATH, {"dump", path}).exitCode, 2);
    EXPECT_EQ(runProgram(WZDB_PATH, {"bogus", path}).exitCode, 2);
    std::ifstream in(path, std::ios::binary);
    std::string after(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(before, after);
}

namespace {

// Binary mode keeps each byte as stored, so two results can be compared exactly. A file that
// cannot be opened gives an empty string.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Sorted because directory_iterator gives no fixed order, and the lists are compared as a whole.
std::vector<std::string> entries(const TempDir& dir) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

TEST(Wzdb, ReindexOfATableWithoutTagsSaysSoAndFails) {
    TempDir dir;
    std::string path = dir.file("napl.dbf");
    Session::createTable(path, wz::test::headerFields());
    auto r = runProgram(WZDB_PATH, {"reindex", path});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find("no index tags"), std::string::npos) << r.err;
    // The table was created without tags, and the failed run must not leave an empty index file
    // beside it.
    EXPECT_EQ(entries(dir), std::vector<std::string>{"napl.dbf"});
}

TEST(Wzdb, StaleIndexOfATableOutsideTheCatalogIsShownAndReindexed) {
    TempDir dir;
    std::string path = wz::test::makeHeaderTable(dir, "napl", 3);
    std::string cdx = dir.file("napl.cdx");
    std::filesystem::copy_file(cdx, dir.file("old.cdx"));
    {
        Session s;
        // Adds a fourth, blank record that the saved index does not know. The session closes at
        // the end of this block, before the old index is copied back.
        s.open(path).appendBlank();
    }
    std::filesystem::copy_file(dir.file("old.cdx"), cdx,
                               std::filesystem::copy_options::overwrite_existing);
    // A stale index does not stop info: it still lists the tags, says they are out of date and
    // exits with 0.
    auto info = runProgram(WZDB_PATH, {"info", path});
    EXPECT_EQ(info.exitCode, 0);
    EXPECT_NE(info.out.find("out of date"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("sorszam    sorszam"), std::string::npos) << info.out;
    // Still failing after info ran, which shows that info did not repair the index on the way.
    EXPECT_EQ(runProgram(WZDB_PATH, {"check", path}).exitCode, 1);
    auto re = runProgram(WZDB_PATH, {"reindex", path});
    EXPECT_EQ(re.exitCode, 0) << re.err;
    // One line for each tag, in the order of headerTags(): name, key expression and number of
    // entries. The count is 4 because the blank record is indexed too.
    EXPECT_EQ(re.out, "sorszam sorszam 4\ndatum datum 4\norvos orvos 4\nnev nev 4\n");
    EXPECT_EQ(runProgram(WZDB_PATH, {"check", path}).exitCode, 0);
}

// The driver byte at offset 29 of the header names the code page. When it names none that can be
// used, the tool reads the table as iso8859-1 and must say so with the reason.
TEST(Wzdb, CodePageOfAnUnknownDriverByteIsNamedAsAssumed) {
    struct Case {
        uint8_t driver;
        const char* shown;
        const char* why; // nullptr: the byte names its code page
    } cases[] = {
        {0x00, "iso8859-1 (driver byte 0x00)", "driver byte 0x00 names no code page"},
        {0xFF, "iso8859-1 (driver byte 0xFF)", "driver byte 0xFF is not a code page the store"},
        {0x7D, "cp1255 (driver byte 0x7D)", nullptr},
        {0xC8, "cp1250 (driver byte 0xC8)", nullptr},
    };
    for (const auto& c : cases) {
        // Shows the byte in decimal in a failure message, so the case 0xC8 appears as 200.
        SCOPED_TRACE(int(c.driver));
        TempDir dir;
        std::string path = dir.file("napl.dbf");
        Session::createTable(path, {{"NEV", 'C', 10}});
        {
            std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
            f.seekp(29);
            f.put(char(c.driver));
        }
        auto info = runProgram(WZDB_PATH, {"info", path});
        EXPECT_EQ(info.exitCode, 0);
        EXPECT_NE(info.out.find(c.shown), std::string::npos) << info.out;
        auto check = runProgram(WZDB_PATH, {"check", path});
        // An assumed code page is a remark and not a problem, so check still succeeds.
        EXPECT_EQ(check.exitCode, 0) << check.out;
        // Both commands must carry the same remark, or neither of them.
        for (const auto* out : {&info.out, &check.out}) {
            if (c.why) {
                EXPECT_NE(out->find(std::string("assumed iso8859-1: ") + c.why), std::string::npos)
                    << *out;
            } else {
                EXPECT_EQ(out->find("assumed"), std::string::npos) << *out;
            }
        }
    }
}

TEST(Wzdb, BareFileNameInTheCurrentFolder) {
    TempDir dir;
    makeTable(dir);
    // The file on disk is forg.dbf, so the tool has to add the missing extension and find the name
    // written in another case.
    for (const char* name : {"forg.dbf", "forg", "FORG.DBF"}) {
        // runProgram changes folder before it starts the program, so a relative WZDB_PATH would be
        // looked up in this folder.
        auto r = runProgram(WZDB_PATH, {"info", name}, dir.path());
        EXPECT_EQ(r.exitCode, 0) << name << ": " << r.err;
        EXPECT_NE(r.out.find("records:       3 (1 deleted)"), std::string::npos) << r.out;
        EXPECT_EQ(runProgram(WZDB_PATH, {"check", name}, dir.path()).exitCode, 0) << name;
    }
}

TEST(Wzdb, FieldOfWidthZeroIsRefusedAndNothingWritten) {
    TempDir dir;
    dir.keepUnchecked(); // damaged on purpose
    std::string path = makeTable(dir);
    // With the index gone, the folder listing below would reveal a command that creates a new one.
    std::filesystem::remove(dir.file("forg.cdx"));
    {
        // SERTEK, the fifth descriptor, given width 0.
        std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
        // The file header takes 32 bytes and each field descriptor 32, with the length at byte 16
        // of the descriptor: 32 + 128 + 16 = 176.
        f.seekp(32 + 4 * 32 + 16);
        f.put('\0');
    }
    const std::string before = readAll(path);
    const auto files = entries(dir);
    // Includes reindex and pack, which normally write: they too must refuse before changing
    // anything.
    for (const char* cmd : {"info", "check", "dump", "reindex", "pack"}) {
        auto r = runProgram(WZDB_PATH, {cmd, path});
        EXPECT_NE(r.exitCode, 0) << cmd;
        // Commands may report on either stream, so both are searched. Fields are counted from 1 in
        // the message.
        EXPECT_NE((r.out + r.err).find("field 5 (SERTEK): length 0"), std::string::npos)
            << cmd << ": " << r.out << r.err;
        // Checked after each command, so a failure names the one that wrote.
        EXPECT_EQ(readAll(path), before) << cmd;
        EXPECT_EQ(entries(dir), files) << cmd;
    }
}
