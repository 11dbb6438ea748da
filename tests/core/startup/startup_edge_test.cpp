// Start-up over installations that differ in one thing each.
#include "core/platform/files.h"
#include "core/rules/crypt.h"
#include "startup_fixture.h"

#include <gtest/gtest.h>

namespace wz::core {
namespace {

namespace fs = std::filesystem;
using test_support::appendRecord;
using test_support::makeTable;
using test_support::snapshot;
using test_support::StartupTest;
using wz::test::ShownMessage;

// DATA is the one entry that counts here, which is one short of the two that start-up needs. The
// missing wzelbor.dbf and cegek.dbf at the end show that this is decided before either table is
// made.
TEST_F(StartupTest, WithoutTwoDEntriesNothingIsTouched) {
    inst.addData();
    fs::create_directory(inst.main / "Docs.old"); // has an extension: not listed
    ASSERT_EQ(start(), Startup::Result::NoOrganisation);
    const std::vector<ShownMessage> expected{
        {"error", "Nincs kezelhető (TB) elszámoló kód!", "HIBA"}};
    EXPECT_EQ(ui.boxes.shown, expected);
    EXPECT_EQ(ui.screens, std::vector<std::string>{"restore"}) << "the run ends through kilep";
    EXPECT_FALSE(fs::exists(inst.main / "wzelbor.dbf"));
    EXPECT_FALSE(fs::exists(inst.main / "cegek.dbf"));
}

// Being listed and being an organisation are two separate steps. DOKU passes the first and
// receives the template copy, but without a digit at the end it gets no record in cegek and no
// tbfej table.
TEST_F(StartupTest, AnEntryWithoutTrailingDigitIsListedButIsNoOrganisation) {
    inst.addData();
    inst.addOrganisation("123456", "Kft.", "Pécs");
    fs::create_directory(inst.main / "DOKU");
    inst.setAktdir("D123456");
    ASSERT_EQ(start(), Startup::Result::Ready) << errorText();
    EXPECT_EQ(snapshot(inst.main / "cegek.dbf").records.size(), 1u);
    EXPECT_TRUE(fs::exists(inst.main / "DOKU" / "XTBFORG.DBF")) << "every listed entry but DATA";
    EXPECT_FALSE(fs::exists(inst.main / "DOKU" / "tbfej.dbf"));
}

TEST_F(StartupTest, AMissingOrEmptyAktdirTakesTheOrganisationBesideData) {
    for (const bool missing : {true, false}) {
        SCOPED_TRACE(missing ? "missing wzelbor" : "empty aktdir");
        // Start-up writes its choice into wzelbor.dbf, so the second pass needs an installation
        // that the first has not touched.
        test_support::Installation fresh;
        fresh.addData();
        fresh.addOrganisation("123456", "Kft.", "Pécs");
        if (!missing) fresh.setAktdir("");
        Startup startup(fresh.main, session, state, ui, errors, clock, volumes);
        ASSERT_EQ(startup.prepare(), Startup::Result::Ready) << errorText();
        // Whichever of the two the directory lists first, DATA is never the choice.
        EXPECT_EQ(state.maktualis, "D123456");
        const auto root = snapshot(fresh.main / "wzelbor.dbf");
        EXPECT_EQ(root.fields,
                  (std::vector<std::string>{"AKTDIR C30,0", "UNI C20,0", "TB400DAT D8,0"}));
        ASSERT_EQ(root.records.size(), 1u);
        // A snapshot record is the deletion mark, here a blank, and then the fields, divided by
        // bars. "D123456" has 7 characters and 23 blanks fill it up to the 30 of AKTDIR; UNI is 20
        // blanks, and an empty date reads as 0.
        EXPECT_EQ(root.records[0],
                  " |D123456" + std::string(23, ' ') + "|" + std::string(20, ' ') + "|0");
    }
}

// The three markers are longer than, equal to and shorter than four characters. "20" is taken as
// it is and still turns archive mode on, so the content is not checked for being a full year.
TEST_F(StartupTest, TheArchiveYearIsTheMarkersFirstFourCharacters) {
    inst.standard();
    struct Case {
        const char* content;
        const char* year;
    };
    for (const Case c :
         {Case{"2023 archivalt ev\r\n", "2023"}, Case{"2024", "2024"}, Case{"20", "20"}}) {
        writeFileBytes(inst.main / "ARHIVEV.TXT", c.content);
        ASSERT_EQ(start(), Startup::Result::Ready) << errorText();
        EXPECT_EQ(state.arhivev, c.year);
        EXPECT_TRUE(state.archiveMode());
    }
    // The last pass left the year "20" behind; with the marker gone, the next start must end
    // outside archive mode.
    fs::remove(inst.main / "ARHIVEV.TXT");
    ASSERT_EQ(start(), Startup::Result::Ready);
    EXPECT_FALSE(state.archiveMode());
}

// An empty date counts as in force, like one long past. The other two cases sit on both sides of
// the border: 15 January 2025 is still in force, 16 January is not.
TEST_F(StartupTest, TheLongRecordIsInForceFromTb400dat) {
    inst.standard();
    struct Case {
        Date tb400dat;
        bool pecset6;
    };
    for (const Case c : {Case{Date(), true}, Case{Date(2024, 1, 1), true},
                         Case{Date(2025, 1, 15), true}, Case{Date(2025, 1, 16), false}}) {
        {
            store::Session s;
            store::Table& t = s.open((inst.main / "wzelbor.dbf").string());
            t.goTop();
            t.replace("tb400dat", store::Value(store::Date(c.tb400dat.ymd)));
        }
        ASSERT_EQ(start(), Startup::Result::Ready) << errorText();
        EXPECT_EQ(state.pecset6, c.pecset6) << c.tb400dat.ymd;
    }
}

// The key is matched in any letter case but the value is not: "TbCd=I" turns the flag on and
// "tbcd=i" does not. A missing line end after the value does no harm.
TEST_F(StartupTest, TbcdIsOnOnlyForTheValueI) {
    inst.standard();
    struct Case {
        const char* name; // of the settings file
        std::string content;
        bool tbcd;
    };
    // The two cases with raw bytes must neither turn the flag on nor stop start-up. Their lengths
    // are given because a std::string made from a plain literal would end at the first zero byte.
    const Case cases[] = {
        {"wzelbor.ini", "tbcd=I\r\n", true},
        {"WZELBOR.INI", "x=1\r\nTbCd=I", true},
        {"wzelbor.ini", "tbcd=N\r\n", false},
        {"wzelbor.ini", "tbcd=\r\n", false},
        {"wzelbor.ini", "tbcd=i\r\n", false},
        {"wzelbor.ini", std::string("\0\xff\xfe\x01tbcd\x1a=I\x80\0", 12), false},
        {"wzelbor.ini", std::string("\xc3\x28\0\0\xff", 5) + std::string(2000, '\x9c'), false},
        {nullptr, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.name ? c.name : "no file") << " " << c.content);
        // Where file names are case sensitive, the two spellings are two files, so both go before
        // a case writes its own.
        for (const char* n : {"wzelbor.ini", "WZELBOR.INI"}) fs::remove(inst.main / n);
        if (c.name) writeFileBytes(inst.main / c.name, c.content);
        ASSERT_EQ(start(), Startup::Result::Ready) << errorText();
        EXPECT_EQ(state.tbcd, c.tbcd);
        if (c.name) {
            EXPECT_EQ(readFileBytes(inst.main / c.name), c.content) << "left as it was";
        }
    }
}

// The first half starts twice to show that the blank record is not added again. The second half
// shows that deleted records count: a table holding nothing but deleted ones is not empty, and
// start-up leaves it alone.
TEST_F(StartupTest, OnlyAForgWithoutAnyRecordGetsTheBlankOne) {
    inst.standard();
    const fs::path forg = inst.org("123456") / "forg.dbf";
    ASSERT_EQ(start(), Startup::Result::Ready) << errorText();
    ASSERT_EQ(start(), Startup::Result::Ready) << errorText();
    EXPECT_EQ(snapshot(forg).records.size(), 1u) << "exactly one, also after a second start";

    // This makes the table anew, without the blank record from the two starts above, so the count
    // of 2 below covers just the deleted records.
    test_support::makeTable(inst.org("123456"), "forg");
    appendRecord(forg, {{"sorszam", "     1"}}, true);
    appendRecord(forg, {{"sorszam", "     2"}}, true);
    ASSERT_EQ(start(), Startup::Result::Ready) << errorText();
    const auto after = snapshot(forg);
    ASSERT_EQ(after.records.size(), 2u);
    EXPECT_EQ(after.records[0][0], '*');
    EXPECT_EQ(after.records[1][0], '*');
}

// The second organisation lives in D654321 but its ceg keeps the scrambled 999999. The file path
// follows the directory in both cases; only the caption depends on the stored code.
TEST_F(StartupTest, TheCaptionNamesTheOrganisationOnlyWhenItsCodeMatchesTheDirectory) {
    inst.addData();
    inst.addOrganisation("123456", "Első Kft.", "Pécs");
    inst.addOrganisation("654321", "Másik Bt.", "Vác", Date(2024, 11, 30), crypt("999999"));
    struct Case {
        const char* aktdir;
        std::vector<std::string> captions;
        std::string tbutv;
    };
    // Taken from a fresh RunState, so a new wording of the default caption does not break the
    // expected texts.
    const std::string fejlec = RunState{}.fejlec;
    const Case cases[] = {
        {"D123456",
         {fejlec, fejlec + "  ( TB kód - 123456 )  Első Kft. Pécs"},
         inst.main.string() + "/D123456/"},
        // the stored code belongs to another directory: no name, files go to the directory
        {"D654321", {fejlec}, inst.main.string() + "/D654321/"},
    };
    for (const Case& c : cases) {
        // The table is written anew with one record, so the same installation is started with
        // another current directory.
        inst.setAktdir(c.aktdir);
        ui.captions.clear();
        ASSERT_EQ(start(), Startup::Result::Ready) << errorText();
        EXPECT_EQ(ui.captions, c.captions) << c.aktdir;
        EXPECT_EQ(state.tbutv, c.tbutv) << c.aktdir;
    }
}

TEST_F(StartupTest, TheServiceConsoleComesFirstWhenDbuTxtIsThere) {
    inst.standard();
    struct Case {
        bool deleteIt;
        bool goOn;
        Startup::Result result;
    };
    // Deleting the marker and going on are independent answers. The first case deletes the file
    // and still ends as Declined, the second keeps it and reaches Ready, so the result follows the
    // second answer alone.
    for (const Case c :
         {Case{true, false, Startup::Result::Declined}, Case{false, true, Startup::Result::Ready},
          Case{false, false, Startup::Result::Declined}}) {
        SCOPED_TRACE(testing::Message() << "delete " << c.deleteIt << ", go on " << c.goOn);
        // Written again for each case, since the first one has it deleted.
        writeFileBytes(inst.main / "DBU.TXT", "");
        ui.boxes.shown.clear();
        ui.defaults.clear();
        ui.screens.clear();
        // The answers are used up in the order of the questions: delete first, then go on.
        ui.boxes.answers = {c.deleteIt, c.goOn};

        EXPECT_EQ(start(), c.result) << errorText();

        const std::vector<ShownMessage> asked{{"question", "Töröljem a DBU.txt-t?", ""},
                                              {"question", "Folytatás?", ""}};
        EXPECT_EQ(ui.boxes.shown, asked);
        EXPECT_EQ(ui.defaults,
                  (std::vector<Messages::Answer>{Messages::Answer::No, Messages::Answer::No}));
        EXPECT_EQ(ui.screens.front(), "console");
        // When the user goes on, "console" is both the first and the last screen: the standard
        // installation has a closed period, so no settings screen follows. When the user declines,
        // the run ends by restoring the window.
        EXPECT_EQ(ui.screens.back(), c.goOn ? "console" : "restore");
        EXPECT_EQ(fs::exists(inst.main / "DBU.TXT"), !c.deleteIt);
    }
}

// Two obstacles at once: a file occupies the name XLSTB, so that folder cannot be made, and
// TBFELAD exists in capitals and has to be used under that name. Only the first is worth a box.
TEST_F(StartupTest, AWorkDirectoryThatCannotBeMadeIsReportedAndStartUpGoesOn) {
    inst.standard();
    writeFileBytes(inst.main / "XLSTB", "a file where the folder should be");
    fs::create_directory(inst.main / "TBFELAD");
    ASSERT_EQ(start(), Startup::Result::Ready) << errorText();
    const std::vector<ShownMessage> expected{
        {"error", "Nem lehet létrehozni a könyvtárt - " + (inst.main / "XLSTB").string(),
         "Könyvtár hiba"}};
    EXPECT_EQ(ui.boxes.shown, expected);
    EXPECT_EQ(state.tb_path, inst.main.string() + "/TBFELAD/") << "the folder as it is named";
    // This check relies on a file system that tells letter case apart; on another one TBFELAD
    // itself would answer to the small name.
    EXPECT_FALSE(fs::exists(inst.main / "tbfelad"));
    // A work directory of the organisation is made in spite of the failure with XLSTB.
    EXPECT_TRUE(fs::is_directory(inst.org("123456") / "ARHCIK"));
}

// The wide ceg belongs to the organisation that is not current, as its data reaches the common
// list too. The directory is put together by hand because addOrganisation would make ceg with the
// schema's own width.
TEST_F(StartupTest, AWiderReceivedNameIsCutToTheOrganisationList) {
    inst.addData();
    inst.addOrganisation("654321", "Más Kft.", "Vác");
    const fs::path dir = inst.org("123456");
    test_support::Layout wide;
    wide.width = {{"gyfnev", 60}};
    makeTable(dir, "ceg", wide);
    for (const char* t : {"cikkek", "forg", "forgtet", "forghely"}) makeTable(dir, t);
    // The name has 10 characters and 45 X, 55 in all, which fits the widened field of 60. The list
    // keeps 40, so 30 X remain. Accented letters count as one character each, not as their UTF-8
    // bytes.
    const std::string name = "Árvíztűrő " + std::string(45, 'X');
    appendRecord(dir / "ceg.dbf", {{"gyfnev", name}, {"tbkod", crypt("123456")}});
    inst.setAktdir("D654321");
    ASSERT_EQ(start(), Startup::Result::Ready) << errorText();
    const auto list = snapshot(inst.main / "cegek.dbf").records;
    const std::string cut = " |Árvíztűrő " + std::string(30, 'X') + "|";
    // Searched by its beginning, so the test does not depend on the order of the list.
    EXPECT_EQ(std::count_if(list.begin(), list.end(),
                            [&](const std::string& r) { return r.starts_with(cut); }),
              1)
        << list[0] << "\n"
        << list[1];
}

// The file has no content at all, so its mere presence under the template's name is enough to stop
// the copies into the organisations.
TEST_F(StartupTest, ATemplateInTheMainDirectoryStopsTheCopies) {
    inst.tmp.keepUnchecked(); // an empty file in a table's name, on purpose
    inst.standard();
    writeFileBytes(inst.main / "xtbforg.dbf", "");
    ASSERT_EQ(start(), Startup::Result::Ready) << errorText();
    EXPECT_FALSE(fs::exists(inst.org("123456") / "XTBFORG.DBF"));
}

} // namespace
} // namespace wz::core
