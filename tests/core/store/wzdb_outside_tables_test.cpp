// The service tool over tables from outside, as service engineers meet them: a header without a
// code page, a value that does not parse, a known table that arrives without its index; and
// the console's statements run from a terminal.
#include "run_program.h"
#include "store_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

using namespace wz::store;
using wz::test::runProgram;
using wz::test::TempDir;
namespace fs = std::filesystem;

namespace {

// Overwrites bytes of a file at an offset.
void patch(const std::string& path, uint64_t at, const std::string& bytes) {
    // Opening for both reading and writing keeps the existing content, where std::ios::out alone
    // would empty the file. The file must already exist, and a write that ends within it leaves
    // the length and all later offsets unchanged.
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(std::streamoff(at));
    f.write(bytes.data(), std::streamsize(bytes.size()));
}

// The header holds its own length in bytes 8 and 9, low byte first; the first record starts at
// that offset.
uint64_t headerLength(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    unsigned char b[10];
    f.read(reinterpret_cast<char*>(b), 10);
    // Unsigned bytes keep values above 127 from turning negative. Bytes 0x61 0x00 give 97, and
    // 0x48 0x01 give 72 + 256 = 328.
    return b[8] | (b[9] << 8);
}

// Every entry of the folder with its size and modification time.
std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> folder(const std::string& dir) {
    // Keyed by name, two snapshots compare equal whatever order the directory iterator happens to
    // deliver.
    std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> out;
    for (const auto& e : fs::directory_iterator(dir))
        out[e.path().filename().string()] = {e.is_regular_file() ? e.file_size() : 0,
                                             e.last_write_time()};
    return out;
}

} // namespace

TEST(WzdbOutside, KnownTableWithoutItsIndexIsReadAndLeftAlone) {
    TempDir dir;
    std::string path = dir.file("BNOTORZS.DBF");
    Session::createTable(path, {{"KOD10", 'C', 10, 0}, {"NEV", 'C', 20, 0}});
    {
        Session s;
        OpenOptions o;
        o.repairIndex = false;
        Table& t = s.open(path, o);
        // Appended out of key order on purpose: rows dumped in record order would put M54 before
        // A00 and fail the a < j < m check below.
        for (const char* k : {"M54", "A00", "J06"}) {
            t.appendBlank();
            t.replace("KOD10", std::string(k));
        }
    }
    fs::remove(dir.file("BNOTORZS.CDX"));
    // Taken once the session has ended and the index is gone, so the last comparison sees only
    // what the tool's runs do. Modification times are part of it, so a file rewritten at the same
    // size would show too.
    auto before = folder(dir.path());
    auto info = runProgram(WZDB_PATH, {"info", path});
    EXPECT_EQ(info.exitCode, 0) << info.err;
    EXPECT_NE(info.out.find("tags: none"), std::string::npos) << info.out;
    auto dump = runProgram(WZDB_PATH, {"dump", path, "--order", "bno"});
    ASSERT_EQ(dump.exitCode, 0) << dump.err;
    size_t a = dump.out.find("A00"), j = dump.out.find("J06"), m = dump.out.find("M54");
    EXPECT_TRUE(a < j && j < m) << dump.out;
    // An order the table does not know ends with exit code 2, and this run also falls under the
    // folder comparison that follows.
    EXPECT_EQ(runProgram(WZDB_PATH, {"dump", path, "--order", "nincs"}).exitCode, 2);
    EXPECT_EQ(folder(dir.path()), before);
}

TEST(WzdbOutside, ValueThatDoesNotParseIsDumpedRawAndCheckStaysStrict) {
    TempDir dir;
    std::string path = dir.file("datumok.dbf");
    Session::createTable(path, {{"NEV", 'C', 4, 0}, {"DATUM", 'D', 8, 0}});
    {
        Session s;
        Table& t = s.open(path);
        for (const char* n : {"jo", "rossz"}) {
            t.appendBlank();
            // The field is four characters wide, so "rossz" is stored as "ross".
            t.replace("NEV", std::string(n).substr(0, 4));
            t.replace("DATUM", Date(2025, 1, 15));
        }
    }
    const uint64_t record = headerLength(path);
    // One byte for the deletion flag, then NEV and DATUM: 13 bytes a record.
    const uint64_t recordLength = 1 + 4 + 8;
    // Skips the first record (13), then the second one's flag (1) and NEV (4), landing 18 bytes
    // past the header. The text is exactly the eight bytes of DATUM, so nothing beside it changes.
    patch(path, record + recordLength + 1 + 4, "NotAYear");
    auto dump = runProgram(WZDB_PATH, {"dump", path});
    ASSERT_EQ(dump.exitCode, 0) << dump.err;
    EXPECT_NE(dump.out.find("\"DATUM\":\"20250115\""), std::string::npos) << dump.out;
    EXPECT_NE(dump.out.find("\"DATUM\":\"NotAYear\""), std::string::npos) << dump.out;
    EXPECT_NE(dump.err.find("warning: record 2 field DATUM: \"NotAYear\""), std::string::npos)
        << dump.err;
    EXPECT_NE(runProgram(WZDB_PATH, {"check", path}).exitCode, 0);
    dir.keepUnchecked();
}

TEST(WzdbOutside, CodePageFromTheCommandLineOrTheCpgFile) {
    TempDir dir;
    std::string path = dir.file("kulso.dbf");
    Session::createTable(path, {{"NEV", 'C', 10, 0}});
    {
        Session s;
        Table& t = s.open(path);
        t.appendBlank();
        t.replace("NEV", std::string("Győr"));
    }
    // The length is given explicitly because a string built from the literal "\0" would be empty
    // and nothing would be written.
    patch(path, 29, std::string(1, '\0')); // the header names no code page
    const std::string gyor = "\"NEV\":\"Győr\"";
    // The control run: without a code page the name does not come out right, so the matches below
    // are owed to the option or the .cpg file.
    EXPECT_EQ(runProgram(WZDB_PATH, {"dump", path}).out.find(gyor), std::string::npos);
    auto given = runProgram(WZDB_PATH, {"dump", path, "--codepage", "cp1250"});
    EXPECT_NE(given.out.find(gyor), std::string::npos) << given.out;
    EXPECT_EQ(runProgram(WZDB_PATH, {"dump", path, "--codepage", "klingon"}).exitCode, 2);
    // Shares the table's base name; the next runs pass no option, so cp1250 can only come from
    // here.
    dir.write("kulso.cpg", "1250\n");
    auto cpg = runProgram(WZDB_PATH, {"dump", path});
    EXPECT_NE(cpg.out.find(gyor), std::string::npos) << cpg.out;
    auto info = runProgram(WZDB_PATH, {"info", path});
    EXPECT_NE(info.out.find("code page:     cp1250"), std::string::npos) << info.out;
    dir.write("kulso.cpg", "nonsense");
    auto bad = runProgram(WZDB_PATH, {"dump", path});
    EXPECT_NE(bad.err.find("unknown code page"), std::string::npos) << bad.err;
}

TEST(WzdbOutside, CodePageOverAHeaderThatNamesAnotherOneIsSaidOnStderr) {
    TempDir dir;
    std::string path = dir.file("sajat.dbf"); // written in cp1250, as the header says
    Session::createTable(path, {{"NEV", 'C', 12, 0}});
    {
        Session s;
        Table& t = s.open(path);
        t.appendBlank();
        t.replace("NEV", std::string("Kerekesszék"));
    }
    const std::string warning = "its header names code page cp1250; read as cp852";
    // A null codePage means the option is not passed at all. A warning is expected just where the
    // page asked for differs from the header's; windows-1250 is another name for cp1250, so it
    // stays silent.
    struct Case {
        const char* command;
        const char* codePage;
        bool warned;
    } cases[] = {
        {"dump", "cp852", true},         {"info", "cp852", true},  {"dump", "cp1250", false},
        {"dump", "windows-1250", false}, {"dump", nullptr, false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {c.command, path};
        if (c.codePage) args.insert(args.end(), {"--codepage", c.codePage});
        auto r = runProgram(WZDB_PATH, args);
        EXPECT_EQ(r.exitCode, 0) << c.command << " " << (c.codePage ? c.codePage : "") << r.err;
        // Comparing against the flag checks both directions: the warning where it is due and its
        // absence elsewhere.
        EXPECT_EQ(r.err.find(warning) != std::string::npos, c.warned)
            << c.command << " " << (c.codePage ? c.codePage : "") << ": " << r.err;
    }
    // What was asked for is still done: the bytes read in cp852.
    auto asked = runProgram(WZDB_PATH, {"dump", path, "--codepage", "cp852"});
    // The é is stored as 0xE9, which cp852 reads as Ú, so the original word must not appear.
    EXPECT_EQ(asked.out.find("Kerekesszék"), std::string::npos) << asked.out;
    // The usage names the option.
    auto usage = runProgram(WZDB_PATH, {"dump"});
    EXPECT_EQ(usage.exitCode, 2);
    EXPECT_NE(usage.err.find("wzdb dump FILE [--order TAG] [--deleted] [--codepage NAME]"),
              std::string::npos)
        << usage.err;
}

TEST(WzdbOutside, ExecRunsStatementsAndStopsAtTheFirstFailure) {
    TempDir dir;
    Session::createTable(dir.file("cikk.dbf"), {{"KOD", 'C', 5, 0}});
    auto ok = runProgram(WZDB_PATH,
                         {"exec", "use cikk exclusive", "alter add nev c(20)", "list structure"},
                         dir.path());
    EXPECT_EQ(ok.exitCode, 0) << ok.err;
    EXPECT_NE(ok.out.find("NEV        C   20  0"), std::string::npos) << ok.out;
    auto bad = runProgram(WZDB_PATH, {"exec", "use cikk", "pack", "zap"}, dir.path());
    EXPECT_EQ(bad.exitCode, 1);
    // The whole of stderr is compared, so a message from zap after the failed pack would break the
    // equality.
    EXPECT_EQ(bad.err,
              "wzdb: pack: A(z) PACK utasításhoz a táblát kizárólagosan kell megnyitni (USE CIKK "
              "EXCLUSIVE).\n");
    // Twenty thousand levels of parentheses: refused with the reason, not a crash.
    const std::string deep =
        "count for " + std::string(20000, '(') + "kod = '1'" + std::string(20000, ')');
    // Exit code 1 together with the message tells an orderly refusal from a stack overflow.
    auto nested = runProgram(WZDB_PATH, {"exec", "use cikk", deep}, dir.path());
    EXPECT_EQ(nested.exitCode, 1);
    EXPECT_NE(nested.err.find("A feltétel túl mélyen tagolt: legfeljebb 200 szint"),
              std::string::npos)
        << nested.err.substr(0, 200);
}
