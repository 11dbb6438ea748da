/*
 * Covers the settings of an organisation, the protection of its stored password, the switch to
 * another organisation and the codes of its places. The settings tests imitate a form: the field
 * is written into the record first, then the matching leave function decides whether the value
 * stays or the earlier one is put back. Questions are answered from the script in messages, so the
 * answers must be set before the call that asks. The switch test runs the whole sequence on files
 * and then reads them again through a new session.
 */
#include "masterdata/organisation.h"
#include "masterdata/places.h"

#include "core/platform/user_key.h"
#include "core/rules/crypt.h"
#include "core/rules/ini.h"
#include "md_fixture.h"

#include <fstream>

namespace wz::masterdata::test {
namespace {

// The date is judged before the serial number, so a row with both wrong reports the date. The
// lower limit is inclusive: 20040930 passes and 20040929 does not.
TEST(FirstRun, ChecksInOrder) {
    struct Case {
        int tbzar;
        int64_t tbsorsz;
        FirstRunCheck result;
        const char* message;
    } cases[] = {
        {0, 5, FirstRunCheck::BadDate, "Hibás utolsó TB elszámolás időszak!"},
        {20040929, 5, FirstRunCheck::BadDate, "Hibás utolsó TB elszámolás időszak!"},
        {20040930, 5, FirstRunCheck::Ok, nullptr},
        {20040930, 0, FirstRunCheck::BadSerial, "Hibás utolsó TB sorszám!"},
        {0, 0, FirstRunCheck::BadDate, "Hibás utolsó TB elszámolás időszak!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tbzar);
        wz::test::ScriptedMessages msgs;
        EXPECT_EQ(checkFirstRun(store::Date(c.tbzar), Decimal(c.tbsorsz, 0)), c.result);
        // A row without a message is the accepted one, so the missing message doubles as the
        // expected true.
        EXPECT_EQ(firstRunOk(store::Date(c.tbzar), Decimal(c.tbsorsz, 0), msgs), !c.message);
        if (c.message) {
            ASSERT_EQ(msgs.shown.size(), 1u);
            EXPECT_EQ(msgs.shown[0], (wz::test::ShownMessage{"error", c.message, ""}));
        }
    }
}

TEST(Password, StoredProtectedAndReadBack) {
    for (std::string clear :
         {"titok123", "Jelszó ékezettel", "~!@#$%^&*()_+", "", "12345678901234567890"}) {
        SCOPED_TRACE(clear);
        const std::string stored = protectPassword(clear, "kulcs-A");
        EXPECT_EQ(stored.size(), clear.size());
        // The empty password equals its stored form under whatever key, and a text of very few
        // bytes could match by chance, so the inequality is asked only of longer ones.
        if (clear.size() > 3) {
            EXPECT_NE(stored, clear);
        }
        EXPECT_EQ(unprotectPassword(stored, "kulcs-A"), clear);
        if (clear.size() > 3) {
            // A wrong key raises no error here; it merely yields a different text.
            EXPECT_NE(unprotectPassword(stored, "kulcs-B"), clear);
        }
    }
}

// The key lives in the user's settings folder, never in the installation: a copy of the main
// directory opened by another user finds no key, and an old key left in "wzelbor.ini" is
// dropped.
TEST(Password, KeyIsTheUsersAndNotTheInstallations) {
    wz::test::TempDir dir, home, otherHome;
    ::setenv("XDG_CONFIG_HOME", home.path().c_str(), 1);
    const std::string ini = dir.file("wzelbor.ini");
    {
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before the settings are read.
        std::ofstream(ini, std::ios::binary)
            << std::string(kPasswordKeySetting) << "=oldkey\r\ntbcd=N\r\n";
    }
    // Opening the settings makes no key; storing a password does.
    EXPECT_EQ(passwordKey(dir.path()), "");
    EXPECT_EQ(core::getiniFile(ini, kPasswordKeySetting), "");
    const std::string key = core::UserKey(dir.path()).keyOrCreate();
    EXPECT_EQ(key.size(), 32u);
    EXPECT_EQ(passwordKey(dir.path()), key);
    // Dropping the old key must leave the other settings in the file untouched.
    EXPECT_EQ(core::getiniFile(ini, "tbcd"), "N");
    // The raw bytes are searched, so the key would be noticed anywhere in the file and not just
    // under its setting name.
    std::ifstream in(ini, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}).find(key), std::string::npos);
    ::setenv("XDG_CONFIG_HOME", otherHome.path().c_str(), 1);
    EXPECT_FALSE(core::UserKey(dir.path()).key());
    ::unsetenv("XDG_CONFIG_HOME");
}

// Opens one ceg record and one wzelbor record for a settings object to work on. The values
// 20250131 and 12 written in SetUp are the opening values that the confirmation test expects back
// after a refusal. The settings folder is redirected to a temporary one, so the real user's folder
// stays out of the test.
class SettingsTest : public MasterFixture {
protected:
    wz::test::TempDir home;
    void TearDown() override {
        ::unsetenv("XDG_CONFIG_HOME");
        MasterFixture::TearDown();
    }
    void SetUp() override {
        // The base has to run first, since org and main get their values there.
        MasterFixture::SetUp();
        ::setenv("XDG_CONFIG_HOME", home.path().c_str(), 1);
        core::createTable(core::tableDefn("ceg"), org + "/ceg.dbf");
        core::createTable(core::tableDefn("wzelbor"), main + "/wzelbor.dbf");
        ceg = &session.open(org + "/ceg.dbf");
        root = &session.open(main + "/wzelbor.dbf");
        ceg->appendBlank();
        ceg->replace("tbzar", Value(store::Date(20250131)));
        ceg->replace("tbsorsz", Value(Decimal(12, 0)));
        root->appendBlank();
        // A fixed current date keeps the result of the date comparisons independent of the day the
        // tests run.
        state.sysdat = core::Date(20250615);
        state.fokonyvtar = main;
    }
    store::Session session;
    // These point at tables held by session, so they are usable only while it keeps them open.
    store::Table* ceg = nullptr;
    store::Table* root = nullptr;
    core::RunState state;
};

TEST_F(SettingsTest, ConfirmationsCompareWithTheValuesAtOpening) {
    // The opening values are taken when this object is built, so the record must already be filled
    // by then.
    OrganisationSettings s(*ceg, *root, state, messages, "k");
    // Unchanged date: no question. Changed and refused: the opening value comes back.
    EXPECT_TRUE(s.leaveTbzar(store::Date(20250131)) == store::Date(20250131));
    EXPECT_TRUE(messages.shown.empty());
    ceg->replace("tbzar", Value(store::Date(20250228)));
    messages.answers = {false};
    EXPECT_TRUE(s.leaveTbzar(store::Date(20250228)) == store::Date(20250131));
    EXPECT_TRUE(ceg->date("tbzar") == store::Date(20250131));
    // Confirmed, then left again: still compared with the opening value, so asked again.
    messages.answers = {true, true};
    ceg->replace("tbzar", Value(store::Date(20250228)));
    s.leaveTbzar(store::Date(20250228));
    s.leaveTbzar(store::Date(20250228));
    // One question for the refused change and two for the confirmed ones. The unchanged date at
    // the start added none.
    EXPECT_EQ(messages.shown.size(), 3u);
    EXPECT_EQ(
        messages.shown.back(),
        (wz::test::ShownMessage{"yesNoWarning", "Valóban módosítja ezt a dátumot?", "FIGYELEM!"}));
    EXPECT_TRUE(ceg->date("tbzar") == store::Date(20250228));
    // The serial number is always asked; No brings back the number at opening.
    messages.shown.clear();
    ceg->replace("tbsorsz", Value(Decimal(13, 0)));
    // The two scripted answers are used up by now, and the question without an answer counts as
    // No. The second call asks as well although 12 is the opening number, which makes two
    // messages.
    EXPECT_EQ(s.leaveTbsorsz(Decimal(13, 0)), Decimal(12, 0));
    EXPECT_EQ(ceg->number("tbsorsz"), Decimal(12, 0));
    EXPECT_EQ(s.leaveTbsorsz(Decimal(12, 0)), Decimal(12, 0));
    EXPECT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].text, "Valóban módosítja ezt a számot?");
}

// pecset6 follows from the confirmed date and the current date of 20250615: a change date in 2026
// is still ahead and gives false, while an empty date gives true. Unlike tbzar, this field is
// compared with the value remembered by the latest enterTb400dat, so that call has to come before
// the record is changed.
TEST_F(SettingsTest, ReportChangeDateRecomputesPecset6) {
    OrganisationSettings s(*ceg, *root, state, messages, "k");
    state.pecset6 = true;
    s.enterTb400dat();
    root->replace("tb400dat", Value(store::Date(20260101)));
    messages.answers = {true};
    s.leaveTb400dat(store::Date(20260101));
    EXPECT_FALSE(state.pecset6);
    s.enterTb400dat();
    root->replace("tb400dat", Value(store::Date()));
    messages.answers = {true};
    s.leaveTb400dat(store::Date());
    EXPECT_TRUE(state.pecset6);
    // Refused: the remembered date goes back and pecset6 stays.
    s.enterTb400dat();
    root->replace("tb400dat", Value(store::Date(20260101)));
    messages.answers = {false};
    // The date remembered here is the empty one confirmed in the step before, not the one from
    // 2026.
    EXPECT_TRUE(s.leaveTb400dat(store::Date(20260101)) == store::Date());
    EXPECT_TRUE(root->date("tb400dat") == store::Date());
    EXPECT_TRUE(state.pecset6);
}

TEST_F(SettingsTest, EreportFieldsAndPassword) {
    OrganisationSettings s(*ceg, *root, state, messages, "k");
    state.evan = false;
    EXPECT_FALSE(s.ereportFieldsEnabled());
    s.leaveEjelnev("felhasznalo");
    EXPECT_TRUE(state.xejelent);
    // Spaces alone count as no user name, so the flag is cleared again.
    s.leaveEjelnev("  ");
    EXPECT_FALSE(state.xejelent);
    s.setPassword("titkos");
    // The record holds the protected form; the clear text comes back only through password(),
    // which uses the key given to the constructor.
    EXPECT_NE(ceg->trimmed("ejelpass"), "titkos");
    EXPECT_EQ(s.password(), "titkos");
    EXPECT_EQ(s.evpathShown(), "( nincs kitöltve )");
}

TEST_F(SettingsTest, TbkodIsShownDecoded) {
    // The record keeps the code in its encoded form, so the test has to encode it before storing.
    // The organisation list below decodes its rows in the same way.
    ceg->replace("tbkod", Value(core::crypt("123456")));
    OrganisationSettings s(*ceg, *root, state, messages, "k");
    EXPECT_EQ(s.tbkod(), "123456");
    core::createTable(core::tableDefn("cegek"), main + "/cegek.dbf");
    auto& cegek = session.open(main + "/cegek.dbf");
    cegek.appendBlank();
    cegek.replace("gyfnev", Value(std::string("Első Kft.")));
    cegek.replace("tbkod", Value(core::crypt("654321")));
    const auto rows = organisationRows(cegek);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].gyfnev, "Első Kft.");
    EXPECT_EQ(rows[0].code, "654321");
}

TEST(OrganisationChoice, StartRowAndAktdir) {
    const std::vector<std::string> codes{core::crypt("111111"), core::crypt("222222")};
    // The directory name is the letter D followed by the decoded code, and its trailing spaces are
    // ignored. A name that matches no code selects row 0, which keeps the choice valid for a
    // nonempty list.
    EXPECT_EQ(startRow(codes, "D222222  "), 1u);
    EXPECT_EQ(startRow(codes, "D999999"), 0u);
    // Only the code is exchanged: a leading "ORG/" survives, and the padding after the old name is
    // dropped.
    EXPECT_EQ(switchedAktdir("D111111   ", "222222"), "D222222");
    EXPECT_EQ(switchedAktdir("ORG/D111111", "222222"), "ORG/D222222");
}

// Stands in for the main window and records the captions and the restore call, so the test can
// check them without a screen.
class Window : public core::MainWindowUi {
public:
    void setupMainWindow(std::string_view) override {}
    void setCaption(std::string_view c) override { captions.emplace_back(c); }
    void restoreMainWindow() override { restored = true; }
    std::vector<std::string> captions;
    bool restored = false;
};

TEST_F(MasterFixture, SwitchRewritesAktdirAddsFieldsAndReindexesForg) {
    const std::string other = dir.mkdir("D222222");
    core::createTable(core::tableDefn("wzelbor"), main + "/wzelbor.dbf");
    auto cegSpecs = core::fieldSpecs(core::tableDefn("ceg"));
    // The target organisation starts with an older table layout that lacks the two fields, which
    // gives the switch something to add.
    std::erase_if(cegSpecs,
                  [](const auto& f) { return f.name == "ejelnev" || f.name == "ejelpass"; });
    store::Session::createTable(other + "/ceg.dbf", cegSpecs);
    // Just the taj index exists at first. The switch has to supply the other three.
    store::Session::createTable(other + "/forg.dbf", core::fieldSpecs(core::tableDefn("forg")),
                                {{"taj", "taj", store::idx::KeyType::Text}});
    {
        // This session ends with the block, so the files are closed before the switch opens them.
        store::Session w;
        auto& root = w.open(main + "/wzelbor.dbf");
        root.appendBlank();
        root.replace("aktdir", Value(std::string("D123456")));
        w.open(other + "/ceg.dbf").appendBlank();
    }
    core::RunState state;
    state.fokonyvtar = main;
    state.fejlec = "FEJ";
    store::Session session;
    Window window;
    int firstRuns = 0;
    std::string firstRunIn;
    // The directory is copied at the moment of the call, which proves that the state already names
    // the new organisation when the first-run screen starts.
    auto firstRun = [&] {
        ++firstRuns;
        firstRunIn = state.maktualis;
    };
    switchOrganisation({state, session, messages, window, firstRun}, "222222");
    EXPECT_EQ(firstRuns, 1); // its tbzar is empty, so the first-run screen ran in it
    EXPECT_EQ(firstRunIn, "D222222");
    ASSERT_FALSE(window.captions.empty());
    // The first caption is compared, as further ones may follow it during the switch.
    EXPECT_EQ(window.captions.front(), "FEJ ( TB kód - 222222 )");
    EXPECT_TRUE(window.restored);
    EXPECT_EQ(messages.shown.back(),
              (wz::test::ShownMessage{"warning", "Indítsa újra!", "A program most kilép."}));
    // No table may stay open, since the program is about to exit and the files are opened again
    // below.
    EXPECT_TRUE(session.aliases().empty());
    store::Session check;
    auto& root = check.open(main + "/wzelbor.dbf");
    root.goTop();
    EXPECT_EQ(root.trimmed("aktdir"), "D222222");
    auto& ceg = check.open(other + "/ceg.dbf");
    EXPECT_GE(ceg.fieldIndex("ejelnev"), 0);
    EXPECT_GE(ceg.fieldIndex("ejelpass"), 0);
    auto& forg = check.open(other + "/forg.dbf", store::openOptions("", "", false));
    // The complete list in its fixed order shows that the index was rebuilt as a whole: taj, which
    // existed before, now comes last.
    EXPECT_EQ(forg.tagNames(), (std::vector<std::string>{"sorszam", "datum", "orvos", "taj"}));
}

// Codes from 2000 to 2999 are in range, with 1999 and 3000 as the nearest refusals. An empty code
// or "0000" abandons the entry instead. Only a duplicate shows a message; the other outcomes are
// silent.
TEST_F(MasterFixture, PlaceCodeRules) {
    core::createTable(core::tableDefn("forghely"), org + "/forghely.dbf");
    store::Session s;
    auto& t = s.open(org + "/forghely.dbf", store::openOptions("forghely", "forghely", true));
    t.appendBlank();
    t.replace("forghely", Value(std::string("2000")));
    t.appendBlank(); // the new place being typed
    struct Case {
        const char* code;
        PlaceCode result;
    } cases[] = {{"", PlaceCode::Abandon},    {"0000", PlaceCode::Abandon},
                 {"1999", PlaceCode::Refuse}, {"3000", PlaceCode::Refuse},
                 {"2999", PlaceCode::Accept}, {"2000", PlaceCode::Taken}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        messages.shown.clear();
        // The duplicate search must return to the record being typed, or the entry would continue
        // on the wrong one.
        const uint32_t at = t.recno();
        EXPECT_EQ(checkPlaceCode(t, c.code, messages), c.result);
        EXPECT_EQ(t.recno(), at);
        EXPECT_EQ(messages.shown.size(), c.result == PlaceCode::Taken ? 1u : 0u);
    }
    // This reads the message of the last case, because the list is cleared at the start of each
    // pass. The Taken row therefore has to stay last in the table.
    EXPECT_EQ(messages.shown[0], (wz::test::ShownMessage{"error", "Létező azonosító!", ""}));
    // The record itself holding the code is no duplicate.
    ASSERT_TRUE(t.seek("2000"));
    EXPECT_EQ(checkPlaceCode(t, "2000", messages), PlaceCode::Accept);
}

} // namespace
} // namespace wz::masterdata::test
