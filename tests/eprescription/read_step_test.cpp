/*
 * Drives readExport end to end: each test writes a small export file, reads it for a fixed month,
 * then checks the returned status and counts, the messages shown, and the rows left in the evx
 * work table. The fixture supplies the session, paths, message recorder and file builders, and
 * most tests seed the item master first so that a row is not flagged for a missing item. Rows that
 * fail a check are still written, with the reason in the hiba field, so that field is compared as
 * often as the values.
 */
#include "eprescription/read_step.h"

#include "import_fixture.h"

#include <filesystem>
#include <fstream>

namespace wz::eprescription::test {
namespace {

using store::Date;

// Keeps the request the same across tests, so that a test varies only the file's contents and,
// where needed, the seeded tables. The period is March 2024 with both end days included; a row
// meant to be dropped has to fall outside it or carry a status that is not accepted.
class ReadStep : public ImportFixture {
protected:
    ReadResult read(const std::string& file, std::string place = "F001") {
        ReadRequest r;
        r.file = file;
        r.from = Date(2024, 3, 1);
        r.to = Date(2024, 3, 31);
        r.forghely = std::move(place);
        return readExport(session, paths, r, messages, errRet, nullptr);
    }
    // The evx rows, each as the asked fields joined by "|", trailing blanks dropped.
    std::vector<std::string> evx(std::initializer_list<const char*> fields) {
        std::vector<std::string> out;
        // Opened under the alias t_evx and closed again below, so the helper can run several times
        // in one test, before and after another read.
        store::Table& t =
            session.open(core::tablePath(paths.workDir, "evx"), store::openOptions("t_evx"));
        for (t.goTop(); !t.eof(); t.skip()) {
            std::string row;
            bool first = true;
            for (const char* f : fields) {
                if (!first) row += '|';
                first = false;
                const store::Value v = t.get(f);
                // Date fields come back as their ymd number, so 31 March 2024 compares as
                // "20240331"; other fields are compared as trimmed text.
                if (auto* d = std::get_if<store::Date>(&v))
                    row += std::to_string(d->ymd);
                else
                    row += t.trimmed(f);
            }
            out.push_back(row);
        }
        session.close("t_evx");
        return out;
    }
    // Handed to readExport, which sets it to 1 when the file is unreadable. It lives as long as
    // the fixture, so a test that reads in a loop must reset it.
    int errRet = 0;
};

TEST_F(ReadStep, PeriodAndStatusSelectTheRows) {
    addItem("123456789", "Mankó", 1000, 900, 800);
    const auto file = writeExport({
        goodRow(eid(1)).set("kiadd", "2024.03.31."),                      // last day: kept
        goodRow(eid(2)).set("kiadd", "2024.04.01."),                      // day after: dropped
        goodRow(eid(3)).set("kiadd", "2024.03.01").set("rpsta", "RETAX"), // first day, other word
        goodRow(eid(4)).set("kiadd", "2024-02-29"),                       // day before
        goodRow(eid(5)).set("rpsta", "Részben kiadott"),                  // word inside
        goodRow(eid(6)).set("rpsta", ""),                                 // no status
        goodRow(eid(7)).set("rpsta", "Visszavonva"),
        goodRow(eid(8)).set("kiadd", ""),
    });
    const ReadResult r = read(file);
    EXPECT_EQ(r.status, ReadStatus::Read);
    // Eight rows plus the heading make 9 lines, while kept counts just the rows that pass both
    // filters: 1, 3 and 5.
    EXPECT_EQ(r.lines, 9u); // the heading is a line too, which the filters drop
    EXPECT_EQ(r.kept, 3u);
    // The empty text after the last "|" is hiba: no problem was found. Row 5 sets no date, so
    // 20240310 is the one goodRow supplies.
    EXPECT_EQ(evx({"e_veny", "kiadd", "forghely", "hiba"}),
              (std::vector<std::string>{eid(1) + "|20240331|F001|", eid(3) + "|20240301|F001|",
                                        eid(5) + "|20240310|F001|"}));
    EXPECT_TRUE(messages.shown.empty());
}

// Covers stripping, padding and fallback. In row 1 the quote or letter before a number goes,
// spaces inside it go, and short codes are filled with zeros on the left: "7" gives "07", "1234 5"
// gives "000012345", "1234" gives "0001234". Rows 2 and 3 have an empty and a five-digit kiadttt,
// and both end up with the value of felttt. An irpecssz of "123" becomes "00", but an empty one
// stays empty.
TEST_F(ReadStep, ValuesAreNormalised) {
    addItem("123456789", "Mankó", 1000, 900, 800);
    const auto file = writeExport({
        goodRow("E12345678901234567") // letter in front: 17 digits remain
            .set("p_veny", "212345678901234599")
            .set("kiadttt", "'123456789")
            .set("felttt", "T987654321")
            .set("irpecs", " 12345 ")
            .set("irpecssz", "7")
            .set("irneak", "1234 5")
            .set("taj", "123 456 788")
            .set("szakpecs", "1234")
            .set("kiadmeny", "1.5")
            .set("far", "1234.50"),
        goodRow(eid(2))
            .set("kiadttt", "")
            .set("felttt", "'123456789")
            .set("taj", "12345")
            .set("irpecssz", "123"),
        goodRow(eid(3)).set("kiadttt", "12345").set("felttt", "123456789").set("irpecssz", ""),
    });
    ASSERT_EQ(read(file).status, ReadStatus::Read);
    EXPECT_EQ(evx({"e_veny", "p_veny", "kiadttt", "felttt", "irpecs", "irpecssz", "irneak", "taj",
                   "szakpecs", "kiadmeny", "far"}),
              (std::vector<std::string>{
                  "12345678901234567|212345678901234599|123456789|987654321|12345|07|000012345|"
                  "123456788|0001234|1,5|1234,50",
                  eid(2) + "||123456789|123456789||00||000012345||1|",
                  eid(3) + "||123456789|123456789||||123456788||1|",
              }));
}

TEST_F(ReadStep, ProblemTexts) {
    addItem("123456789", "Mankó", 1000, 900, 800);
    // These two records make rows 2 and 3 of the export duplicates, one by its electronic id and
    // the other by its paper id.
    addPrescription("     1", eid(10));
    addPrescription("     2", "212345678901234599");
    const auto file = writeExport({
        goodRow(eid(1)),
        goodRow(eid(10)),                                    // already recorded
        goodRow(eid(2)).set("p_veny", "212345678901234599"), // paper id recorded
        goodRow("E12345678901234567"),                       // 17 long after the letter
        goodRow("").set("p_veny", "2123"),                   // paper id too short
        goodRow("").set("kivd", ""),                         // no id, no date
        goodRow(eid(3), "111111111"),                        // item not in master
    });
    ASSERT_EQ(read(file).status, ReadStatus::Read);
    // One entry per exported row, in file order. Row 6 shows how two problems share the field: the
    // date text first, then the id text, with a space between. It clears kivd and leaves kiadd
    // alone, so the row still passes the period filter and can be reported.
    EXPECT_EQ(evx({"hiba"}), (std::vector<std::string>{
                                 "",
                                 "E-vkód létezik",
                                 "P-vkód létezik",
                                 "E-vkód hosszhiba",
                                 "E-vkód hosszhiba",
                                 "Dátumhiány Vénykód hiány",
                                 "Cikkhiány",
                             }));
}

TEST_F(ReadStep, ColumnsNotTakenStayEmptyAndDatesAreKept) {
    addItem("123456789", "Mankó", 1000, 900, 800);
    const auto file = writeExport({goodRow(eid(1))
                                       .set("eunyomt", "E112")
                                       .set("abeknev", "x")
                                       .set("m_100", "y")
                                       .set("szuld", "19500101")
                                       .set("szakd", "2023-11-15 08:00")});
    ASSERT_EQ(read(file).status, ReadStatus::Read);
    // The first three fields are filled in the file yet arrive empty. The dates come in two
    // notations and both are stored as dates; the time after "2023-11-15" is dropped.
    EXPECT_EQ(evx({"eunyomt", "abeknev", "m_100", "szuld", "szakd", "nev", "jogcim"}),
              (std::vector<std::string>{"|||19500101|20231115|Teszt Elek|Normatív"}));
}

TEST_F(ReadStep, BothEncodingsGiveTheSameRows) {
    addItem("123456789", "Mankó", 1000, 900, 800);
    const std::string utf8 =
        goodRow(eid(1)).set("nev", "Őri Ödön").set("kuldnev", "Gyógy Bt.").line() + "\r\n";
    // Built from the UTF-8 text by swapping each accented letter for its single Windows-1250 byte.
    // A letter added to the row above needs a pair here too, or its UTF-8 bytes would stay in the
    // file and mix the encodings.
    std::string cp1250 = utf8;
    for (auto [from, to] : {std::pair<std::string, std::string>{"Ő", "\xD5"},
                            {"Ö", "\xD6"},
                            {"ö", "\xF6"},
                            {"ó", "\xF3"},
                            {"í", "\xED"}})
        for (size_t p; (p = cp1250.find(from)) != std::string::npos;)
            cp1250.replace(p, from.size(), to);
    for (const auto& [name, bytes, encoding] :
         {std::tuple{"u.csv", "\xEF\xBB\xBF" + utf8, TextEncoding::Utf8},
          std::tuple{"w.csv", cp1250, TextEncoding::Windows1250}}) {
        const ReadResult r = read(writeFile(name, bytes));
        ASSERT_EQ(r.status, ReadStatus::Read) << name;
        EXPECT_EQ(r.encoding, encoding) << name;
        // Both files must give the same UTF-8 text, including the jogcim value that goodRow
        // supplies.
        EXPECT_EQ(evx({"nev", "kuldnev", "jogcim"}),
                  (std::vector<std::string>{"Őri Ödön|Gyógy Bt.|Normatív"}))
            << name;
    }
}

TEST_F(ReadStep, NothingToReadCases) {
    ReadRequest noPeriod;
    noPeriod.file = writeExport({goodRow(eid(1))});
    noPeriod.from = Date(2024, 3, 1);
    // no end date: the period rule gave none
    EXPECT_EQ(readExport(session, paths, noPeriod, messages, errRet).status,
              ReadStatus::NothingToDo);
    EXPECT_TRUE(messages.shown.empty());

    EXPECT_EQ(read(dir.file("missing.csv")).status, ReadStatus::FileMissing);
    EXPECT_EQ(read(writeExport({goodRow(eid(1)).set("kiadd", "2024.05.01.")})).status,
              ReadStatus::NoRows);
    // Messages add up over the whole test, so this list also proves that each of the two failed
    // reads gave exactly one warning, in that order.
    EXPECT_EQ(messages.shown,
              (std::vector<wz::test::ShownMessage>{{"warning", "Nincs beolvasható fájl!", ""},
                                                   {"warning", "Nincs feldolgozható tétel!", ""}}));
}

TEST_F(ReadStep, UnreadableFileTakesTheErrorHandlersPath) {
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        // Both passes of the loop share one fixture, so what the first pass recorded has to be
        // cleared.
        messages.shown.clear();
        errRet = 0;
        // An earlier read's work table stays as it was.
        ASSERT_EQ(read(writeExport({goodRow(eid(1))})).status, ReadStatus::Read);
        const auto evxBefore = evx({"e_veny"});
        // The explicit length matters: built from the literal alone, the string would end at the
        // leading zero byte and the file would be empty.
        const std::string binary = writeFile("bad.csv", std::string("\x00\x01\x02\x03", 4));
        messages.answers = {yes};
        EXPECT_EQ(read(binary).status, ReadStatus::Unreadable);
        EXPECT_EQ(errRet, 1);
        EXPECT_EQ(messages.shown,
                  (std::vector<wz::test::ShownMessage>{
                      {"yesNoWarning", "Nem feldolgozható fájlnév!\r\n\r\nTörli a fájlt?",
                       "Figyelem!"}}));
        // The file is gone after a yes and still there after a no; the status, errRet and the work
        // table are the same either way.
        EXPECT_EQ(std::filesystem::exists(binary), !yes);
        EXPECT_EQ(evx({"e_veny"}), evxBefore);
    }
}

// An export larger than any limit a reader might set (here 270 MiB, mostly rows of another
// month) is read like any other and never offered for deletion.
TEST_F(ReadStep, ALargeExportIsReadAndNeverOfferedForDeletion) {
    addItem("123456789", "Mankó", 1000, 900, 800);
    // Dated in February, so every copy is filtered out and kept can count just the last row.
    const std::string before = goodRow(eid(1)).set("kiadd", "2024.02.10.").line() + "\r\n";
    std::string block;
    while (block.size() < (size_t(1) << 20)) block += before;
    const std::string path = dir.file("big.csv");
    {
        // The inner scope closes the stream, which flushes it before the size is taken. Repeating
        // a block of at least 1 MiB 270 times avoids holding the whole file in memory.
        std::ofstream out(path, std::ios::binary);
        for (int i = 0; i < 270; ++i) out << block;
        // The one March row comes last, so it is found only if the read gets to the end of the
        // file.
        out << goodRow(eid(2)).line() << "\r\n";
    }
    ASSERT_GT(std::filesystem::file_size(path), uint64_t(270) << 20);
    const ReadResult r = read(path);
    EXPECT_EQ(r.status, ReadStatus::Read);
    EXPECT_EQ(r.kept, 1u);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(errRet, 0);
    EXPECT_EQ(evx({"e_veny"}), std::vector<std::string>{eid(2)});
    std::filesystem::remove(path);
}

TEST_F(ReadStep, AnotherWorkstationHoldingForgStopsTheReadBeforeAnythingIsWritten) {
    addItem("123456789", "Mankó", 1000, 900, 800);
    ASSERT_EQ(read(writeExport({goodRow(eid(1))})).status, ReadStatus::Read);
    store::Session other;
    // A second session holds forg, opened with the last option set to true, which makes the read
    // below throw InUse.
    other.open(core::tablePath(paths.orgDir, "forg"), store::openOptions("forg", "", true));
    try {
        read(writeExport({goodRow(eid(2))}, "f.csv"));
        FAIL() << "read while forg was held";
    } catch (const store::StoreError& e) {
        EXPECT_EQ(e.code(), store::ErrorCode::InUse);
    }
    // The row of the first read is still there, so the failed read stopped before it emptied or
    // refilled evx.
    EXPECT_EQ(evx({"e_veny"}), std::vector<std::string>{eid(1)});
}

TEST_F(ReadStep, NumbersAreCheckedAgainstTheirFields) {
    addItem("123456789", "Mankó", 1000, 900, 800);
    // One cell to change in an otherwise good row, and the exact hiba text it must produce; an
    // empty text means the value is accepted.
    struct Case {
        const char* column;
        const char* value;
        const char* problem;
    };
    const Case cases[] = {
        {"kiadmeny", "9999.99", ""}, // the most a quantity field takes beside its sign
        {"kiadmeny", "1,5", ""},
        {"kiadmeny", "", ""},
        {"kiadmeny", "99999.99", "Hibás kiadmeny"},
        {"kiadmeny", "100000", "Hibás kiadmeny"},
        {"kiadmeny", "1e308", "Hibás kiadmeny"},
        {"kiadmeny", "2 db", "Hibás kiadmeny"},
        {"kiadmeny", "-5", "Negatív kiadmeny"},
        {"felmeny", "-0,5", "Negatív felmeny"},
        {"felmeny", "12345678901234567890", "Hibás felmeny"},
        {"far", "-1200.50", ""}, // the file's own amounts are only shown
        {"tamog", "1e3", "Hibás tamog"},
        {"kvazi", "9999999999", "Hibás kvazi"},
    };
    std::vector<ExportRow> rows;
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        // The id comes from the row count before the push, so the rows get 1, 2, 3 and so on.
        // Distinct ids keep the rows apart, and the order matches expected.
        rows.push_back(goodRow(eid(int(rows.size()) + 1)).set(c.column, c.value));
        expected.push_back(c.problem);
    }
    ASSERT_EQ(read(writeExport(rows)).status, ReadStatus::Read);
    EXPECT_EQ(evx({"hiba"}), expected);
}

TEST_F(ReadStep, MarkToggles) {
    addItem("123456789", "Mankó", 1000, 900, 800);
    ASSERT_EQ(read(writeExport({goodRow(eid(1))})).status, ReadStatus::Read);
    store::Table& t =
        session.open(core::tablePath(paths.workDir, "evx"), store::openOptions("t_evx"));
    // toggleMark is given the table and no row, so the table must stand on a record first. The
    // second call has to undo the first.
    t.goTop();
    toggleMark(t);
    EXPECT_TRUE(markedLeftOut(t.text("jel")));
    toggleMark(t);
    EXPECT_FALSE(markedLeftOut(t.text("jel")));
}

} // namespace
} // namespace wz::eprescription::test
