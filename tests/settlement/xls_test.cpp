// The spreadsheet export, read back with an independent reader (xlrd).
#include "core/store/io/whole_file.h"
#include "settlement/biff5_writer.h"
#include "settlement/settle_period.h"
#include "settlement/settlement_tables.h"
#include "settlement/xls_export.h"
#include "support/scripted_messages.h"

#include "org_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace wz::settlement {
namespace {

using namespace test_support;

// Every cell of the first sheet as "row|col|text" lines, through Debian's python3-xlrd.
std::string readBack(const std::string& path) {
    // The path goes to the shell in single quotes, so it must not contain one itself. Python's
    // error output is merged into the result, which makes a failed read show up in the comparison.
    // The first line printed holds the version check, sheet count, sheet name, rows and columns.
    const std::string cmd =
        "/usr/bin/python3 -c \"import sys, xlrd\n"
        "b = xlrd.open_workbook(sys.argv[1])\n"
        "s = b.sheet_by_index(0)\n"
        "print(b.biff_version in (50, 70), b.nsheets, s.name, s.nrows, s.ncols)\n"
        "for r in range(s.nrows):\n"
        "  print('|'.join(str(c.value) for c in s.row(r)))\n"
        "\" '" +
        path + "' 2>&1";
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return "popen failed";
    std::array<char, 4096> buf;
    // Reads until end of file before pclose, since output larger than the pipe would otherwise
    // keep the reader from finishing.
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    pclose(p);
    return out;
}

// True only if the interpreter starts and the import succeeds; the tests that read a workbook back
// skip themselves otherwise.
bool haveXlrd() {
    return std::system("/usr/bin/python3 -c 'import xlrd' >/dev/null 2>&1") == 0;
}

TEST(Biff5, TextCellsInTheEastEuropeanCodePage) {
    if (!haveXlrd()) GTEST_SKIP() << "python3-xlrd is not installed";
    wz::test::TempDir dir;
    const std::string path = dir.file("t.xls");
    // The rows differ in length: the sheet is three columns wide, so the two-cell row reads back
    // with an empty third cell. The amount must stay text; as a number it would not print with its
    // comma.
    writeBiff5Workbook(path, "Munka1", {{"név", "érték"}, {"Őrző Űrlap", "", "1,50"}});
    EXPECT_EQ(readBack(path), "True 1 Munka1 2 3\n"
                              "név|érték|\n"
                              "Őrző Űrlap||1,50\n");
}

TEST(Biff5, LargeSheetSpansManySectors) {
    if (!haveXlrd()) GTEST_SKIP() << "python3-xlrd is not installed";
    wz::test::TempDir dir;
    const std::string path = dir.file("big.xls");
    // 16384 rows is the most the format holds, and 200 characters in nearly every one make over 3
    // MB of text.
    std::vector<std::vector<std::string>> rows(16384, {std::string(200, 'a'), "b"});
    rows.back() = {"last", "row"};
    writeBiff5Workbook(path, "S", rows);
    const std::string out = readBack(path);
    EXPECT_EQ(out.substr(0, out.find('\n')), "True 1 S 16384 2");
    // The last row is reached only if the whole chain of sectors can be followed. The newlines on
    // both sides make the match a complete row.
    EXPECT_NE(out.find("\nlast|row\n"), std::string::npos);
}

TEST(Biff5, RefusesWhatTheFormatCannotHold) {
    wz::test::TempDir dir;
    const std::string path = dir.file("bad.xls");
    // Each case breaks one limit: characters outside the code page, a text one longer than 255
    // characters, and one row more than 16384, where the rows are empty so that the count alone is
    // refused.
    EXPECT_THROW(writeBiff5Workbook(path, "S", {{"日本"}}), WorkbookError);
    EXPECT_THROW(writeBiff5Workbook(path, "S", {{std::string(256, 'x')}}), WorkbookError);
    EXPECT_THROW(writeBiff5Workbook(path, "S", std::vector<std::vector<std::string>>(16385)),
                 WorkbookError);
    // A refusal leaves no partial workbook and no temporary behind.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(Biff5, FailedWriteLeavesTheOldWorkbookWhole) {
    wz::test::TempDir dir;
    const std::string path = dir.file("FRG.XLS");
    writeBiff5Workbook(path, "S", {{"régi"}});
    const std::string before = biff5WorkbookBytes("S", {{"régi"}});
    // A folder occupying the temporary's name stops the new content from being written there, so
    // the write fails before the old workbook is replaced.
    std::filesystem::create_directory(store::wholeFileTemporary(path));
    EXPECT_THROW(writeBiff5Workbook(path, "S", {{"új"}}), store::StoreError);
    std::ifstream in(path, std::ios::binary);
    // Comparing bytes works because the same name and rows give the same workbook each time.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), before);
}

// Net amounts are the gross divided by one plus the rate, as in 400.00 / 1.27 = 314.96, and the
// last row adds them up: 314.96 + 95.24 = 410.20 and 472.44 + 857.14 = 1329.58. The four rows are
// the heading, two items and the total.
TEST(XlsExport, RowsNetAmountsTotalsAndName) {
    if (!haveXlrd()) GTEST_SKIP() << "python3-xlrd is not installed";
    OrgFixture org;
    // Only the first item's article is added here; the second, 312345679, comes out with an empty
    // name and ISO code instead of being dropped.
    org.append(
        "cikkek",
        {{"cikk", text("312345678")}, {"cikknev", text("Járókeret")}, {"isokod", text("120603")}});
    org.prescription(1, {}, {{{"afa", text(" 27")}}});
    // The foreign identifier has ten characters and is exported filled with zeros on the left to
    // twenty. The amount is given in hundredths, so 10000 is 100.00.
    org.prescription(
        2, {{"orszag", text("276")}, {"nyomtip", text("E1")}, {"taj", text("DE12345678")}},
        {{{"cikk", text("312345679")}, {"tbft", num(10000)}}});
    store::Session s;
    store::OpenedTables tables(s);
    // Opening and settling come before the export, which takes its tables from this same session.
    openSettlement(s, tables, {org.dir.path(), org.dir.path(), false, false});
    settlePeriod(s, {org.input(), "1", org.dir.file("tbfelad")});
    wz::test::ScriptedMessages messages;
    const std::string xlstb = org.dir.file("XLSTB");
    // The two dates become part of the file name, and the returned path is the full one, while the
    // message names only the file and its folder.
    const std::string path =
        exportXls(s.table("tbforg"), s.table("cikkek"), xlstb, core::Date(2025, 1, 1),
                  core::Date(2025, 1, 31), &messages, nullptr);
    EXPECT_EQ(path, xlstb + "/FRG2025.01.01_2025.01.31.XLS");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
              "Az FRG2025.01.01_2025.01.31.XLS állomány elkészült az XLSTB könyvtárban!");
    EXPECT_EQ(messages.shown[0].title, "XLS állomány készítés");
    // 400.00 at 27 %: 314.96 net; 600.00: 472.44. 100.00 at 5 %: 95.24; 900.00: 857.14.
    EXPECT_EQ(readBack(path),
              "True 1 XLSFORG 4 13\n"
              "ttt|cikknev|isokod|taj|pecset|antsz|felir_dat|bevalt_dat|kiadas_dat|elszam_dat|"
              "ntto_tamog|ntto_terit|afa\n"
              "312345678|Járókeret|120603|123456788|0123456|ABC123456|20250105|20250106|"
              "20250107|20250131|      314,96|      472,44|27\n"
              "312345679|||0000000000DE12345678|0123456|ABC123456|20250105|20250106|20250107|"
              "20250131|       95,24|      857,14|05\n"
              "|Összesen :|||||||||      410,20|     1329,58|\n");
}

} // namespace
} // namespace wz::settlement
