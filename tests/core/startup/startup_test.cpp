/*
 * Runs the program's start-up against tiny installations built in a temporary directory and checks
 * the global state, the user interface calls and the files it leaves. The tests shape the
 * installation through the fixture's inst, then call start(), or run() for the whole run, and read
 * the result back from state, ui and table snapshots. Several start more than once over the same
 * directory, because repairs and settings must be found done the next time. What a test builds
 * beforehand decides which branch is taken, so the builder calls have to come first.
 */
#include "core/platform/files.h"
#include "core/rules/crypt.h"
#include "core/startup/startup.h"
#include "core/store/child_process.h"
#include "startup_fixture.h"

#include <gtest/gtest.h>

namespace wz::core {
namespace {

namespace fs = std::filesystem;
using test_support::appendRecord;
using test_support::Layout;
using test_support::makeTable;
using test_support::snapshot;
using test_support::StartupTest;

// Gives the organisation directories in the order listDirectory reports them, without sorting. The
// cegek expectations are built from it, so they hold whichever of the two directories is listed
// first.
std::vector<std::string> listedOrganisations(const fs::path& main) {
    std::vector<std::string> out;
    for (const DirEntry& e : listDirectory(main))
        if (isOrganisationDir(e.name)) out.push_back(e.name);
    return out;
}

TEST_F(StartupTest, AStandardInstallationStarts) {
    inst.standard();
    ASSERT_EQ(start(), Startup::Result::Ready) << errorText();
    EXPECT_EQ(errorText(), "");

    const std::string main = inst.main.string();
    EXPECT_EQ(state.fokonyvtar, main);
    EXPECT_EQ(state.kurdir, main);
    EXPECT_EQ(state.maktualis, "D123456");
    EXPECT_EQ(state.aktualis, ";D123456;FORMS;LIB;DATA;REPORTS;PROGS;MENU");
    EXPECT_EQ(state.aktdata, main + "/D123456/");
    EXPECT_EQ(state.tbutv, main + "/D123456/");
    EXPECT_EQ(state.tb_path, main + "/tbfelad/");
    EXPECT_EQ(state.sysdat, Date(2025, 1, 15));
    EXPECT_EQ(state.arhivev, "");
    EXPECT_TRUE(state.pecset6);
    EXPECT_FALSE(state.tbcd);
    EXPECT_FALSE(state.evan);
    EXPECT_FALSE(state.vanbno);
    EXPECT_FALSE(state.xejelent);

    // The caption names the current organisation only.
    const std::vector<std::string> captions{
        state.fejlec, state.fejlec + "  ( TB kód - 123456 )  Gyógyászati Kft. Szeged"};
    EXPECT_EQ(ui.captions, captions);
    EXPECT_EQ(ui.screens, std::vector<std::string>{}) << "no first-run settings: tbzar is set";

    // The organisation list in listing order.
    std::vector<std::string> expected;
    // Each record starts with the deletion mark, a blank here. Padding counts letters, not UTF-8
    // bytes: Szeged has 6 and takes 24 blanks, Pécs has 4 and takes 26, both filling a width of
    // 30. The last field is the scrambled code, as addOrganisation stored it in ceg.
    for (const std::string& d : listedOrganisations(inst.main))
        expected.push_back(d == "D123456" ? " |Gyógyászati Kft.                        |Szeged" +
                                                std::string(24, ' ') + "|" + crypt("123456")
                                          : " |Segédeszköz Bt.                         |Pécs" +
                                                std::string(26, ' ') + "|" + crypt("654321"));
    EXPECT_EQ(snapshot(inst.main / "cegek.dbf").records, expected);

    // The builder makes neither xtbforg nor tbfej in an organisation's directory, so finding them
    // here proves that start-up made them, for the organisation that is not current as well.
    for (const char* code : {"123456", "654321"}) {
        EXPECT_TRUE(fs::exists(inst.org(code) / "XTBFORG.DBF")) << code;
        const auto tbfej = snapshot(inst.org(code) / "tbfej.dbf");
        EXPECT_EQ(tbfej.fields.size(), 10u);
        EXPECT_TRUE(tbfej.records.empty());
    }
    EXPECT_TRUE(fs::is_directory(inst.main / "XLSTB"));
    EXPECT_TRUE(fs::is_directory(inst.main / "tbfelad"));
    EXPECT_TRUE(fs::is_directory(inst.org("123456") / "ARHCIK"));
    EXPECT_FALSE(fs::exists(inst.org("654321") / "ARHCIK"));
    // Only the current organisation's empty forg receives its blank record.
    EXPECT_EQ(snapshot(inst.org("123456") / "forg.dbf").records.size(), 1u);
    EXPECT_EQ(snapshot(inst.org("654321") / "forg.dbf").records.size(), 0u);
    EXPECT_TRUE(session.aliases().empty()) << "start-up leaves no table open";
}

// Layouts of an older installation: fields missing, stamps narrower, too few forg tags.
void addOldOrganisation(test_support::Installation& inst, const std::string& code) {
    const fs::path dir = inst.org(code);
    Layout ceg = test_support::without({"evpath"});
    ceg.width = {{"ejelpass", 20}}; // the shifted password's room
    makeTable(dir, "ceg", ceg);
    // Ab3$xyz takes 7 of the 20 places here. After widening to 120 the same text must stand
    // unchanged before 113 blanks, which shows that the repair copies the value as it is.
    appendRecord(dir / "ceg.dbf", {{"gyfnev", "Régi Kft."},
                                   {"ejelpass", "Ab3$xyz"},
                                   {"varos", "Győr"},
                                   {"tbkod", crypt(code)},
                                   {"tbzar", "D:20241130"}});
    makeTable(dir, "cikkek", test_support::without({"ufd"}));
    appendRecord(dir / "cikkek.dbf", {{"cikk", "310000001"}, {"cikknev", "Járókeret"}});
    Layout forg = test_support::without({"hr100", "engszam"});
    // One less than the widths after the upgrade, 8 and 6. The first record's values fill the old
    // fields to the last place, so a lost or shifted character would show.
    forg.width = {{"pecset", 7}, {"szpecs", 5}};
    // Two tags instead of the four expected after the upgrade. This list takes the place of the
    // schema's, since makeTable falls back on the schema when it is empty.
    forg.tags = {{"sorszam", "sorszam", store::idx::KeyType::Text},
                 {"datum", "datum", store::idx::KeyType::Date}};
    makeTable(dir, "forg", forg);
    appendRecord(dir / "forg.dbf",
                 {{"sorszam", "     1"}, {"pecset", "1234567"}, {"szpecs", "12345"}});
    // The deleted record must come through the rebuild with its mark. Losing it would be seen in
    // the record count, reviving it in the first character of the second record.
    appendRecord(dir / "forg.dbf", {{"sorszam", "     2"}, {"pecset", "7654321"}}, true);
    makeTable(dir, "forgtet", test_support::without({"orvos"}));
    appendRecord(dir / "forgtet.dbf", {{"sorszam", "     1"}, {"cikk", "310000001"}});
    makeTable(dir, "forghely");
}

// Finds a field's description by name. The blank after the name keeps UFD from matching a longer
// name that begins with it. A missing field gives a text holding its name, which makes a failed
// comparison readable and lets a test assert the absence itself.
std::string fieldOf(const test_support::TableSnapshot& t, std::string_view name) {
    for (const std::string& f : t.fields)
        if (f.starts_with(std::string(name) + " ")) return f;
    return "(missing " + std::string(name) + ")";
}

TEST_F(StartupTest, OldLayoutsAreUpgradedOnceWithTheirDataKept) {
    Layout oldOep = test_support::without({"ufd"});
    oldOep.width = {{"teljnev", 100}};
    makeTable(inst.data(), "oep", oldOep);
    appendRecord(inst.data() / "oep.dbf",
                 {{"cikk", "310000001"}, {"teljnev", "Járókeret, összecsukható"}});
    makeTable(inst.data(), "xtbforg", {}, &xtbforgTemplateDefn());
    addOldOrganisation(inst, "123456");
    store::Session::createTable((inst.main / "wzelbor.dbf").string(), {{"aktdir", 'C', 30, 0}});
    appendRecord(inst.main / "wzelbor.dbf", {{"aktdir", "D123456"}});
    fs::create_directory(inst.main / "DOKU"); // a D-entry that is no organisation

    ASSERT_EQ(start(), Startup::Result::Ready) << errorText();

    const auto forg = snapshot(inst.org("123456") / "forg.dbf");
    EXPECT_EQ(fieldOf(forg, "PECSET"), "PECSET C8,0");
    EXPECT_EQ(fieldOf(forg, "SZPECS"), "SZPECS C6,0");
    EXPECT_EQ(fieldOf(forg, "HR100"), "HR100 L1,0");
    EXPECT_EQ(fieldOf(forg, "ENGSZAM"), "ENGSZAM C25,0");
    EXPECT_EQ(forg.tags, (std::vector<std::string>{"sorszam", "datum", "orvos", "taj"}));
    ASSERT_EQ(forg.records.size(), 2u) << "the deleted record is kept, no blank one added";
    EXPECT_NE(forg.records[0].find("|1234567 |12345 |"), std::string::npos) << forg.records[0];
    EXPECT_EQ(forg.records[1][0], '*');

    EXPECT_EQ(fieldOf(snapshot(inst.org("123456") / "forgtet.dbf"), "ORVOS"), "ORVOS C18,0");
    const auto ceg = snapshot(inst.org("123456") / "ceg.dbf");
    EXPECT_EQ(fieldOf(ceg, "EVPATH"), "EVPATH C80,0");
    EXPECT_EQ(fieldOf(ceg, "EJELPASS"), "EJELPASS C120,0");
    EXPECT_NE(ceg.records[0].find("|Ab3$xyz" + std::string(113, ' ') + "|"), std::string::npos)
        << ceg.records[0];
    EXPECT_EQ(fieldOf(snapshot(inst.org("123456") / "cikkek.dbf"), "UFD"), "UFD D8,0");
    const auto oep = snapshot(inst.data() / "oep.dbf");
    EXPECT_EQ(fieldOf(oep, "UFD"), "UFD D8,0");
    EXPECT_EQ(fieldOf(oep, "TELJNEV"), "TELJNEV C200,0");
    EXPECT_NE(oep.records[0].find("|Járókeret, összecsukható" + std::string(176, ' ') + "|"),
              std::string::npos);
    const auto root = snapshot(inst.main / "wzelbor.dbf");
    EXPECT_EQ(root.fields,
              (std::vector<std::string>{"AKTDIR C30,0", "UNI C20,0", "TB400DAT D8,0"}));
    EXPECT_EQ(root.records.size(), 1u);

    // A second start finds nothing to do.
    std::vector<fs::path> tables{
        inst.org("123456") / "forg.dbf", inst.org("123456") / "forgtet.dbf",
        inst.org("123456") / "ceg.dbf",  inst.org("123456") / "cikkek.dbf",
        inst.data() / "oep.dbf",         inst.main / "wzelbor.dbf"};
    std::vector<test_support::TableSnapshot> before;
    for (const auto& t : tables) before.push_back(snapshot(t));
    const std::string forgBytes = readFileBytes(tables[0]);
    ASSERT_EQ(start(), Startup::Result::Ready) << errorText();
    for (size_t i = 0; i < tables.size(); ++i)
        EXPECT_EQ(snapshot(tables[i]), before[i]) << tables[i];
    EXPECT_EQ(readFileBytes(tables[0]), forgBytes) << "forg is not even rewritten";
}

// What a killed run left behind is dealt with before anything is read: a restore whose files
// were all staged is finished, the e-report password's hand-off file is removed.
TEST_F(StartupTest, WhatAKilledRunLeftIsClearedFirst) {
    inst.standard();
    const fs::path staging = inst.main / ".wzvissza";
    fs::create_directories(staging / "D123456");
    // The staged path mirrors the target: D123456/f0001.txt under .wzvissza must end up as
    // D123456/f0001.txt under the main directory, and the staging directory must be gone.
    writeFileBytes(staging / "D123456" / "f0001.txt", "restored");
    writeFileBytes(staging / "KESZ.TXT", "+");
    fs::create_directories(inst.main / "ejelent");
    writeFileBytes(inst.main / "ejelent" / "ejelent.txt", "felh\rTitok 123\r");
    ASSERT_EQ(start(), Startup::Result::Ready) << errorText();
    EXPECT_FALSE(fs::exists(staging));
    EXPECT_EQ(readFileBytes(inst.org("123456") / "f0001.txt"), "restored");
    EXPECT_FALSE(fs::exists(inst.main / "ejelent" / "ejelent.txt"));
}

TEST_F(StartupTest, RunOpensTheMenuAndEndsTheRun) {
    inst.standard();
    std::string seenByMenu;
    // Copies the value while the menu is up, because run() empties the global values before it
    // returns and a later look would find maktualis blank.
    ui.onMainMenu = [&] { seenByMenu = state.maktualis; };
    Startup startup(inst.main, session, state, ui, errors, clock, volumes);
    EXPECT_EQ(startup.run(), Startup::Result::Ready);
    EXPECT_EQ(ui.screens, (std::vector<std::string>{"keys", "menu", "restore"}));
    EXPECT_EQ(seenByMenu, "D123456");
    EXPECT_EQ(state.maktualis, "") << "the global values are released at the end";
}

TEST_F(StartupTest, TheOrganisationRecordDecidesTheFirstRunAndTheEReport) {
    inst.addData();
    // The empty date makes addOrganisation leave tbzar out of the record. That blank is what
    // brings up the settings screen; the other organisation has a tbzar but is not current.
    inst.addOrganisation("123456", "Új Kft.", "Eger", Date());
    inst.addOrganisation("654321", "Más Kft.", "Vác");
    inst.setAktdir("D123456");
    makeTable(inst.data(), "bnotorzs");
    fs::create_directories(inst.main / "ejelent");
    writeFileBytes(inst.main / "ejelent" / "ejelent", "");
    // The settings screen works on the ceg start-up has open.
    ui.onFirstRunSettings = [&] {
        store::Table& ceg = session.table("ceg");
        // The replaces act on the current record, so the position is set first. The tbzar written
        // here is what keeps the screen away on the second start.
        ceg.goTop();
        ceg.replace("ejelnev", store::Value(std::string("felhasznalo")));
        ceg.replace("tbzar", store::Value(store::Date(2024, 12, 31)));
    };

    ASSERT_EQ(start(), Startup::Result::Ready) << errorText();

    EXPECT_EQ(ui.screens, std::vector<std::string>{"settings"});
    EXPECT_TRUE(state.xejelent);
    EXPECT_TRUE(state.evan);
    EXPECT_TRUE(state.vanbno);
    ui.screens.clear();
    ASSERT_EQ(start(), Startup::Result::Ready);
    EXPECT_TRUE(ui.screens.empty()) << "settings made: not asked again";
}

TEST_F(StartupTest, DeveloperModeLeavesTheOrganisationTablesAlone) {
    inst.addData();
    addOldOrganisation(inst, "123456");
    inst.addOrganisation("654321", "Más Kft.", "Vác");
    inst.setAktdir("D123456");
    developerMode = true;
    ASSERT_EQ(start(), Startup::Result::Ready) << errorText();
    EXPECT_FALSE(fs::exists(inst.org("123456") / "tbfej.dbf"));
    // fieldOf's text for a missing field is the expected value here: the old layout lacked ufd,
    // and in developer mode the organisation repair that would add it is left out.
    EXPECT_EQ(fieldOf(snapshot(inst.org("123456") / "cikkek.dbf"), "UFD"), "(missing UFD)");
    EXPECT_EQ(snapshot(inst.org("123456") / "forg.dbf").tags.size(), 2u);
    // The upgrades outside the organisation repair still happen.
    EXPECT_EQ(fieldOf(snapshot(inst.org("123456") / "forg.dbf"), "PECSET"), "PECSET C8,0");
    EXPECT_EQ(fieldOf(snapshot(inst.org("123456") / "forgtet.dbf"), "ORVOS"), "ORVOS C18,0");
}

// Three starts over one directory: an old header is remade with ten fields, one of the present
// layout keeps its record, and one held by another process is passed over without failing the
// start.
TEST_F(StartupTest, TheSettlementHeaderIsMadeAnewOnlyWhenMissingOrOld) {
    inst.standard();
    const fs::path tbfej = inst.org("123456") / "tbfej.dbf";
    makeTable(inst.org("123456"), "tbfej", test_support::without({"afakor"}));
    ASSERT_EQ(start(), Startup::Result::Ready) << errorText();
    EXPECT_EQ(snapshot(tbfej).fields.size(), 10u);
    appendRecord(tbfej, {{"oephit", "QZ17"}});
    ASSERT_EQ(start(), Startup::Result::Ready) << errorText();
    EXPECT_EQ(snapshot(tbfej).records.size(), 1u) << "a header of the present layout is kept";
    // Another workstation's settlement screen holds it: start-up goes on and leaves it.
    wz::test::ChildProcess settlement([&] {
        // The session lives in the child and holds the exclusive lock. The parent is told after
        // open has succeeded, so from then on the table is certainly held; pausing keeps the
        // child, and with it the lock, until it is killed.
        store::Session s;
        s.open(tbfej.string(), store::openOptions("", "", true));
        wz::test::ChildProcess::notifyParent();
        ::pause();
        return 0;
    });
    ASSERT_TRUE(settlement.waitReady());
    ASSERT_EQ(start(), Startup::Result::Ready) << errorText();
    // The process's end frees its locks. Waiting for that end comes before the snapshot, which
    // must open the same table.
    settlement.kill();
    settlement.wait();
    EXPECT_EQ(snapshot(tbfej).records.size(), 1u);
}

} // namespace
} // namespace wz::core
