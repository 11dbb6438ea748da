// The reindex over the tag table, the console's history, and the two conversions.
#include "core/startup/reindex_run.h"
#include "service/console_conversions.h"
#include "service/console_history.h"
#include "service/service_fixture.h"

#include <gtest/gtest.h>

namespace wz::service {
namespace {

using wz::test::TempDir;
namespace fs = std::filesystem;

// Extends the fixture of the same name with a run that returns its report as text.
struct ReindexInstallation : test::ReindexInstallation {
    // Joins the reported rows as table.tag:records with blanks between them, so a single string
    // comparison checks the tables, their order and the record counts. The vanbno flag is passed
    // on to the run.
    std::string rows(std::string_view list, bool vanbno = false) {
        std::string out;
        core::runReindex({org, data, vanbno}, list, [&](const core::ReindexRow& r) {
            out +=
                (out.empty() ? "" : " ") + r.table + "." + r.tag + ":" + std::to_string(r.records);
        });
        return out;
    }
};

TEST(Reindex, BuildsTheTagsOfTheNamedTablesInOrder) {
    ReindexInstallation inst;
    // An empty list stands for all the tables. Those that are missing, such as xtbforg here, are
    // passed over without an error.
    EXPECT_EQ(inst.rows(""),
              "cikkek.cikk:0 cikkek.cikknev:0 cikkek.cikkiso:0 forg.sorszam:2 forg.datum:2 "
              "forg.orvos:2 forg.taj:2 forghely.forghely:0 forghely.forgnev:0 forgtet.sorszam:2 "
              "forgtet.sorcikk:2 oep.cikk:0 oep.cikknev:0 oep.isokod:0 micikkek.cikk:0");
    // The comma ends the name, so forghely and forgtet, which begin with the same letters, are not
    // taken along.
    EXPECT_EQ(inst.rows("forg,"), "forg.sorszam:2 forg.datum:2 forg.orvos:2 forg.taj:2");
    EXPECT_EQ(inst.rows("xtbforg,"), ""); // names xtbforg only, which is missing
    EXPECT_EQ(inst.rows("nincsilyen,"), "");
    EXPECT_EQ(inst.rows("forg"), ""); // a name counts with its comma
    // the diagnosis master only when it is in use
    store::Session::createTable(inst.data + "/bnotorzs.dbf", {{"KOD10", 'C', 10, 0}});
    // The table exists by now, so it is the flag alone that keeps it out.
    EXPECT_EQ(inst.rows("bnotorzs,"), "");
    EXPECT_EQ(inst.rows("bnotorzs,", true), "bnotorzs.bno:0");
    // the file check's own xtbforg, without venyaz, is left alone
    store::Session::createTable(inst.org + "/xtbforg.dbf", {{"REKORD", 'C', 50, 0}});
    store::Session::createTable(inst.data + "/xtbforg.dbf", {{"VENYAZ", 'C', 18, 0}});
    // Both folders hold an xtbforg, yet only one row comes back, from the copy that has the VENYAZ
    // field.
    EXPECT_EQ(inst.rows("xtbforg,"), "xtbforg.venyaz:0");
}

TEST(Reindex, RepairsADamagedIndex) {
    ReindexInstallation inst;
    inst.dir.write("D123456/forg.cdx", "garbage");
    // The returned text is of no interest here; the call is made for its effect on the index file.
    inst.rows("forg,");
    store::Session s;
    store::Table& t = s.open(inst.org + "/forg.dbf", store::openOptions("", "sorszam"));
    EXPECT_TRUE(t.check().empty());
    // The key is padded on the left to six characters, so record 2 is found as five blanks and the
    // digit.
    EXPECT_TRUE(t.seek("     2"));
}

TEST(Reindex, ATableHeldByAnotherUserFails) {
    ReindexInstallation inst;
    store::Session other;
    // The table stays open in this session until the test ends, so the reindex meets it in use and
    // must throw.
    other.open(inst.org + "/forg.dbf");
    EXPECT_THROW(core::runReindex({inst.org, inst.data, false}, "forg,"), store::StoreError);
}

// The members are initialised in the order they are declared, and each needs the ones before it:
// the folder, the organisation's directory, the session, the console over it. They are destroyed
// in reverse, so the folder goes last.
struct ConsoleTest : ::testing::Test {
    TempDir dir;
    std::string org = dir.mkdir("D123456");
    store::Session session;
    Console console{session, dir.path()};
    void SetUp() override {
        store::Session::createTable(org + "/cikkek.dbf",
                                    {{"CIKK", 'C', 9, 0}, {"CIKKNEV", 'C', 30, 0}});
        // Lets a statement name a table without its folder, as "use cikkek" does below.
        session.searchPath().setDirectories({org, dir.path()});
        console.open();
    }
    // Gives the entries as "number statement" with a bar between them, in the order in which the
    // console returns them.
    std::string history() {
        std::string out;
        for (const auto& r : console.history())
            out += (out.empty() ? "" : "|") + std::to_string(r.sor) + " " + r.muvelet;
        return out;
    }
};

TEST_F(ConsoleTest, RecordsTheStatementsThatSucceedNewestFirst) {
    EXPECT_EQ(history(), "");
    EXPECT_TRUE(console.submit("  use cikkek exclusive  ").ok);
    // The failed statement leaves no entry and uses up no number: the alter after it is recorded
    // as 2, not 3.
    statements::Outcome bad = console.submit("replace all nincs with 'x'");
    EXPECT_FALSE(bad.ok);
    EXPECT_TRUE(console.submit("alter add isokod c(13)").ok);
    EXPECT_EQ(history(), "2 alter add isokod c(13)|1 use cikkek exclusive");
    // the statement's table stays current for the next one
    EXPECT_EQ(session.selected()->alias(), "CIKKEK");
    console.clearHistory();
    EXPECT_TRUE(console.submit("close all").ok);
    // The numbering starts again at 1 once the history has been cleared.
    EXPECT_EQ(history(), "1 close all");
}

TEST(Conversions, ControlTableRunsTheRowsNotMarkedOk) {
    TempDir dir;
    store::Session::createTable(dir / "proba.dbf", {{"FILENEV", 'C', 20, 0},
                                                    {"MUVELET1", 'C', 240, 0},
                                                    {"MUVELET2", 'C', 240, 0},
                                                    {"MUVELET3", 'C', 240, 0},
                                                    {"JEL", 'C', 2, 0}});
    store::Session::createTable(dir / "tabla1.dbf", {{"KOD", 'C', 5, 0}});
    store::Session::createTable(dir / "tabla2.dbf", {{"KOD", 'C', 5, 0}});
    {
        // This session lives only within the block, so the control table is closed before the
        // conversion opens it.
        store::Session s;
        store::Table& t = s.open(dir / "proba.dbf");
        // "count for " has 10 characters and 229 brackets follow, 239 in all, which still fits the
        // 240 wide field uncut.
        const std::string deep = "count for " + std::string(229, '(');
        const char* rows[][5] = {
            {"tabla1", "", "alter add vonal c(13)", "replace all vonal with 'x'", ""},
            {"tabla2", "", "alter add vonal c(13)", "", "OK"},
            {"hianyzo", "", "pack", "", ""},
            {"tabla1", "", "alter add vonal c(13)", "", ""}, // a second time: fails
            // nested deeper than the statement language allows: refused, no crash
            {"tabla2", "", deep.c_str(), "", ""},
        };
        for (auto& r : rows) {
            t.appendBlank();
            const char* fields[] = {"FILENEV", "MUVELET1", "MUVELET2", "MUVELET3", "JEL"};
            for (int i = 0; i < 5; ++i) t.replace(fields[i], std::string(r[i]));
        }
    }
    EXPECT_EQ(controlTableProblem(dir.path(), "nincs"), "Nincs nincs.DBF");
    EXPECT_EQ(controlTableProblem(dir.path(), "proba"), "");
    store::Session session;
    std::vector<ConversionRow> rows;
    runControlTable(session, dir.path(), "proba",
                    [&](const ConversionRow& r) { rows.push_back(r); });
    // Five rows were written. The one already marked OK is neither run nor reported, which leaves
    // four.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].table, "tabla1");
    // A star goes before each statement. The empty MUVELET1 adds nothing, so the text begins with
    // the second column.
    EXPECT_EQ(rows[0].statements, "*alter add vonal c(13)*replace all vonal with 'x'");
    EXPECT_EQ(rows[0].status, "OK");
    // A row whose table does not exist gets a dash instead of an error text, and the run goes on.
    EXPECT_EQ(rows[1].status, "-");
    EXPECT_NE(rows[2].status.find("már van VONAL nevű mező"), std::string::npos);
    EXPECT_NE(rows[3].status.find("A feltétel túl mélyen tagolt"), std::string::npos)
        << rows[3].status;
    store::Session s;
    EXPECT_GE(s.open(dir / "tabla1.dbf").fieldIndex("VONAL"), 0);
    // A negative index means that the field is missing. The only alter for tabla2 stood in the row
    // marked OK, so it must not have run.
    EXPECT_LT(s.open(dir / "tabla2.dbf").fieldIndex("VONAL"), 0);
}

TEST(Conversions, IsoCodesComeFromTheFundMaster) {
    TempDir dir;
    std::string org = dir.mkdir("D1"), data = dir.mkdir("DATA");
    // There is no ISOKOD field here and no cikkiso tag. Both must exist after the conversion, as
    // the seek at the end relies on them.
    store::Session::createTable(org + "/cikkek.dbf",
                                {{"CIKK", 'C', 9, 0}, {"CIKKNEV", 'C', 30, 0}});
    store::Session::createTable(
        data + "/oep.dbf", {{"CIKK", 'C', 9, 0}, {"CIKKNEV", 'C', 30, 0}, {"ISOKOD", 'C', 13, 0}});
    {
        store::Session s;
        store::Table& c = s.open(org + "/cikkek.dbf");
        for (const char* k : {"111111111", "222222222"}) {
            c.appendBlank();
            c.replace("CIKK", std::string(k));
        }
        store::Table& o = s.open(data + "/oep.dbf");
        o.appendBlank();
        o.replace("CIKK", std::string("222222222"));
        o.replace("ISOKOD", std::string("1203030000"));
    }
    // Two articles, but oep knows only 222222222, so one record is filled and counted.
    EXPECT_EQ(fillIsoCodes(org, data), 1);
    store::Session s;
    store::Table& c = s.open(org + "/cikkek.dbf", store::openOptions("", "cikkiso"));
    EXPECT_TRUE(c.seek("1203030000"));
    EXPECT_EQ(c.trimmed("CIKK"), "222222222");
}

} // namespace
} // namespace wz::service
