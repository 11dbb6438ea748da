// A prescription's numbering, re-record copy, save checks and deletion, and the numbers of two
// workstations saving at the same time.
#include "prescriptions/prescription_save.h"

#include "../core/store/child_process.h"
#include "core/domain/prescription_number.h"
#include "core/store/io/fault_file.h"
#include "prescriptions/subsidy.h"
#include "rx_fixture.h"

#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <thread>

namespace wz::prescriptions::test {
namespace {

using wz::test::ShownMessage;

// Stands for the current day in every prefill. It reaches a new header only where no dated highest
// prescription supplies a date, so a test that sees 2026-12-24 in `datum` knows the fallback was
// used.
const store::Date kToday(2026, 12, 24);
// Last closed day that SetUp stores in `ceg`. The 10 December date written by makeValid lies after
// it, so a valid prescription is outside the closed period until a test moves this date.
const store::Date kTbzar(2026, 11, 30);

// Writes a header that passes the whole-prescription check, with one line of a plain item.
void makeValid(PrescriptionEdit& edit) {
    // The writes go to the record `forg` stands on, so the caller must have appended or found a
    // header first. The dates must stay in order and after the closing date: fdat 1, bdat 2, kdat
    // 3 and datum 10 December 2026. The number is left alone; it comes from newHeader or the
    // prefill.
    store::Table& forg = edit.header();
    forg.replace("datum", store::Date(2026, 12, 10));
    forg.replace("fdat", store::Date(2026, 12, 1));
    forg.replace("bdat", store::Date(2026, 12, 2));
    forg.replace("kdat", store::Date(2026, 12, 3));
    forg.replace("forghely", std::string("2000"));
    forg.replace("orvos", std::string("210000000000000003"));
    forg.replace("pecset", std::string("1234500"));
    forg.replace("taj", std::string("123456788"));
    forg.replace("szuldat", store::Date(1950, 5, 5));
    forg.replace("bno", std::string("M1610"));
    // The new line becomes the current record of `forgtet`, which is why tests can go on replacing
    // line fields straight after makeValid. A second call on the same header would add a second
    // line.
    edit.appendLine();
    store::Table& t = edit.lines();
    t.replace("cikk", std::string("310000001"));
    t.replace("cikknev", std::string("Járókeret"));
    t.replace("menny", m("1"));
    t.replace("tip", std::string("A"));
    t.replace("tbsz", std::string(" 90"));
    t.replace("afa", std::string(" 27"));
    // The amounts agree with the 90 in `tbsz`: 90 % of 10000 is 9000. They also match the item
    // that SetUp adds under the same code, so change them together.
    t.replace("far", m("10000"));
    t.replace("tbar", m("10000"));
    t.replace("tbft", m("9000"));
    t.replace("etbft", m("9000"));
}

// Another workstation on the fixture's tables: its own session, tables and edit.
struct Workstation {
    explicit Workstation(wz::test::TempDir& dir)
        : forg(s.open(dir.file("forg.dbf"), store::openOptions("forg", "sorszam"))),
          forgtet(s.open(dir.file("forgtet.dbf"), store::openOptions("forgtet", "sorszam"))),
          cikkek(s.open(dir.file("cikkek.dbf"), store::openOptions("cikkek", "cikk"))),
          ceg(s.open(dir.file("ceg.dbf"), store::openOptions("ceg"))),
          edit(forg, forgtet, cikkek, quiet) {}
    // Enters a valid prescription and saves it as a new one.
    SaveResult saveOne() {
        s.begin();
        forg.appendBlank();
        prefillNewPrescription(forg, kToday); // the number shown, read without the lock
        makeValid(edit);
        return savePrescription(s, edit, SaveContext{ceg});
    }
    // Declared before what they serve: members are made in this order.
    store::Session s;
    // Collects this workstation's messages apart from the fixture's `messages`, so tests that
    // count shown messages are not disturbed by another workstation's save.
    wz::test::ScriptedMessages quiet;
    store::Table& forg;
    store::Table& forgtet;
    store::Table& cikkek;
    store::Table& ceg;
    PrescriptionEdit edit;
};

// Another workstation closes the settlement periods up to `tbzar`, in a process of its own.
void closePeriodElsewhere(wz::test::TempDir& dir, store::Date tbzar) {
    wz::test::ChildProcess closer([&] {
        store::Session s;
        store::Table& ceg = s.open(dir.file("ceg.dbf"));
        s.begin();
        ceg.goTop();
        // Overwrites the first record and appends none, so `ceg` must already hold one; the
        // fixture's SetUp puts it there.
        ceg.replace("tbzar", tbzar);
        s.commit();
        return 0;
    });
    // A fatal assertion in a helper returns from the helper only. The calling test runs on with
    // the old closing date, though it is already marked as failed.
    ASSERT_EQ(closer.wait(), 0);
}

// The numbers of the stored headers, and the lines stored under each number.
struct StoredPrescriptions {
    // A multiset keeps a number that was stored twice as two entries. A plain set would merge them
    // and hide the very fault the tests look for.
    std::multiset<std::string> headers;
    // Holds one entry for every stored line, even where the manufacturing number is blank, so the
    // vector's size is the line count of that prescription.
    std::map<std::string, std::vector<std::string>> lines; // number -> manufacturing numbers
};

StoredPrescriptions readStored(wz::test::TempDir& dir) {
    store::Session s; // opening recovers what a killed workstation left, as the next one does
    StoredPrescriptions out;
    store::Table& f = s.open(dir.file("forg.dbf"), store::openOptions("forg", "sorszam"));
    // `text` keeps the padding, so the keys read here and from the lines compare equal as
    // six-character strings such as "     1".
    for (f.goTop(); !f.eof(); f.skip(1)) out.headers.insert(f.text("sorszam"));
    store::Table& t = s.open(dir.file("forgtet.dbf"), store::openOptions("forgtet", "sorszam"));
    for (t.goTop(); !t.eof(); t.skip(1))
        out.lines[t.text("sorszam")].push_back(t.trimmed("gyartszam"));
    // These expectations do not stop the function: the caller still gets what was read, and a
    // damaged table shows up as an additional failure.
    EXPECT_TRUE(f.check().empty());
    EXPECT_TRUE(t.check().empty());
    return out;
}

class PrescriptionSave : public RxFixture {
protected:
    void SetUp() override {
        // The company table is created and filled before the base SetUp, which opens the
        // transaction. The closing date is therefore already stored when other sessions and
        // processes read it, and a test's rollbackAll does not remove it.
        build.tables(dir.path(), {"ceg"});
        build.append(dir.path(), "ceg", {{"tbzar", kTbzar}});
        RxFixture::SetUp();
        ceg = &session.open(dir.file("ceg.dbf"), store::openOptions("ceg"));
        // Runs inside the transaction that the base SetUp began, like header 1, so a test that
        // starts with rollbackAll starts without either of them.
        addItem([] {
            domain::Item it = rxItem();
            it.cikk = "310000001";
            it.far = ft("10000");
            it.tbar = ft("10000");
            it.tbft = ft("9000");
            return it;
        }());
    }
    // One header to store before a numbering case. An empty `datum` means an undated prescription,
    // and a deleted row is filled first and then marked.
    struct Stored {
        const char* sorszam;
        store::Date datum;
        const char* forghely;
        bool deleted = false;
    };
    // Used where checkForSave is called directly, with a fixed closing date. The full saves get
    // the `ceg` table instead and so notice a date that was committed later.
    CheckContext ctx{kTbzar, false, nullptr};
    store::Table* ceg = nullptr;
};

TEST_F(PrescriptionSave, NewPrescriptionTakesNumberDateAndPlaceOfTheHighest) {
    const store::Date d1(2026, 12, 5), d2(2026, 12, 12);
    // Expected results follow the highest visible number: stored 1 and 7 give 8 with the date and
    // place of 7. If that header is undated, its place is dropped too: 3 with place 3002 gives 4,
    // today and 2000. With 6 deleted, 5 is the highest, so 6 is given again with the date and
    // place of 5.
    const struct {
        const char* name;
        std::vector<Stored> rows;
        const char* sorszam;
        store::Date datum;
        const char* forghely;
    } cases[] = {
        {"placeholder_only", {{"      ", {}, ""}}, "     1", kToday, "2000"},
        {"highest_decides_not_today",
         {{"     1", d1, "3001"}, {"     7", d2, "3002"}},
         "     8",
         d2,
         "3002"},
        {"blank_place_is_2000", {{"     4", d1, ""}}, "     5", d1, "2000"},
        {"undated_highest_gives_today",
         {{"     2", d1, "3001"}, {"     3", {}, "3002"}},
         "     4",
         kToday,
         "2000"},
        {"deleted_highest_number_given_again",
         {{"     5", d1, "3001"}, {"     6", d2, "3002", true}},
         "     6",
         d1,
         "3001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Ends the transaction left by SetUp. The rows below are then written with none open, so
        // they count as stored prescriptions when the prefill looks for the highest.
        session.rollbackAll();
        forg->setShowDeleted(true);
        // Marked records keep their place in the file, so recordCount grows from case to case.
        // Expectations must not rely on absolute record numbers.
        for (forg->goTop(); forg->hasRecord(); forg->skip(1)) forg->deleteRecord();
        forg->setShowDeleted(false);
        for (const auto& r : c.rows) {
            forg->appendBlank();
            forg->replace("sorszam", std::string(r.sorszam));
            forg->replace("datum", r.datum);
            forg->replace("forghely", std::string(r.forghely));
            if (r.deleted) forg->deleteRecord();
        }
        // Record number of the first row just appended: with 7 records in the file and 2 rows in
        // this case, 7 - 2 + 1 = 6. It has to be taken before the new header is appended.
        const uint32_t first = forg->recordCount() - uint32_t(c.rows.size()) + 1;
        session.begin();
        forg->appendBlank();
        const uint32_t own = forg->recno();
        prefillNewPrescription(*forg, kToday);
        // Finding the highest means reading other records. The prefill must return to the blank
        // one, or its values would overwrite a stored prescription.
        EXPECT_EQ(forg->recno(), own);
        EXPECT_EQ(forg->text("sorszam"), c.sorszam);
        EXPECT_EQ(forg->date("datum"), c.datum);
        EXPECT_EQ(forg->trimmed("forghely"), c.forghely);
        EXPECT_EQ(forg->number("jog"), Decimal(1, 0));
        session.commit();
        if (std::string(c.name) == "placeholder_only") {
            // The row was stored unmarked, so the deletion mark seen here was set between begin
            // and commit, by the prefill that gave out number 1.
            forg->goTo(first);
            EXPECT_TRUE(forg->deleted()) << "start-up's placeholder stays";
        }
    }
}

TEST_F(PrescriptionSave, NoNumberPast999999AndNothingWritten) {
    session.rollbackAll();
    forg->appendBlank();
    forg->replace("sorszam", std::string("999999"));
    // Counts physical records, deleted ones included. The final comparison therefore fails even if
    // a refused attempt leaves just a marked record behind.
    const uint32_t records = forg->recordCount();
    session.begin();
    forg->appendBlank();
    EXPECT_THROW(prefillNewPrescription(*forg, kToday), domain::SorszamOverflow);
    session.rollbackAll();
    // The copy starts from the current header, so the cursor must stand on 999999 again after the
    // rollback.
    forg->goBottom();
    EXPECT_THROW(makeRerecordCopy(session, *edit), domain::SorszamOverflow);
    EXPECT_EQ(forg->recordCount(), records);
}

TEST_F(PrescriptionSave, ClosedPeriodEndsOnTbzar) {
    setDate("datum", 2026, 11, 30);
    // The closing day itself belongs to the closed period: 30 November is closed and 1 December is
    // open. An empty closing date closes nothing.
    EXPECT_TRUE(inClosedPeriod(*edit, kTbzar));
    setDate("datum", 2026, 12, 1);
    EXPECT_FALSE(inClosedPeriod(*edit, kTbzar));
    EXPECT_FALSE(inClosedPeriod(*edit, store::Date()));
}

TEST_F(PrescriptionSave, RerecordCopyGetsNextNumberAndNoDateAndUndoLeavesNoTrace) {
    makeValid(*edit);
    setHeader("korr", true);
    forgtet->replace("korr", std::string("K5"));
    // The original must be stored before it is copied. The counts taken next, one header and one
    // line, are the state that undoing the copy has to restore.
    session.commit();
    const uint32_t headers = forg->visibleCount();
    const uint32_t lines = forgtet->visibleCount();

    EXPECT_EQ(makeRerecordCopy(session, *edit), "     2");
    EXPECT_EQ(forg->text("sorszam"), "     2");
    EXPECT_TRUE(forg->date("datum").empty());
    EXPECT_TRUE(forg->logical("korr"));
    EXPECT_EQ(forg->trimmed("orvos"), "210000000000000003");
    ASSERT_EQ(lineItems(), std::vector<std::string>{"310000001"});
    EXPECT_EQ(forgtet->trimmed("korr"), "K5");
    EXPECT_EQ(rerecordNotice(forg->text("sorszam")),
              "Az új tétel     2 számon felvéve.\nA célnak megfelelően módosítsa,\n"
              "vagy ha téves felvitel, törölje ki!");

    session.begin(); // the modification of the copy, as the form starts it
    forg->replace("taj", std::string("999999999"));
    // Has to drop the open modification as well as the copy that was already stored, lines
    // included, and then stand on the original again. The changed `taj` belonged to the copy, so
    // the original still shows 123456788.
    removeRerecordCopy(session, *edit);
    EXPECT_FALSE(session.inTransaction());
    EXPECT_EQ(forg->visibleCount(), headers);
    EXPECT_EQ(forgtet->visibleCount(), lines);
    EXPECT_EQ(forg->text("sorszam"), "     1");
    EXPECT_EQ(forg->trimmed("taj"), "123456788");
}

TEST_F(PrescriptionSave, DeleteTakesTheLinesWithTheHeader) {
    makeValid(*edit);
    edit->appendLine();
    forgtet->replace("cikk", std::string("310000001"));
    session.commit();
    session.begin();
    // Moves `forg` to header 2, and the line appended next goes under that number. Prescription 1
    // has two lines and prescription 2 has one, so a deletion that takes too few or too many lines
    // changes the final count.
    newHeader("     2");
    edit->appendLine();
    session.commit();
    forg->setOrder("sorszam");
    ASSERT_TRUE(forg->seek("     1"));
    deletePrescription(*edit);
    EXPECT_EQ(forg->visibleCount(), 1u);
    EXPECT_EQ(forgtet->visibleCount(), 1u);
    forgtet->goTop();
    EXPECT_EQ(forgtet->text("sorszam"), "     2");
}

TEST_F(PrescriptionSave, SaveChecksStopAtTheFirstFailure) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        SaveCheck result;
        const char* firstMessage;
    };
    const Case cases[] = {
        {"valid", [this] { makeValid(*edit); }, SaveCheck::Ready, nullptr},
        {"no_lines", [] {}, SaveCheck::NoSettleableLine, kNoSettleableLine.data()},
        {"only_fee_and_cap_lines",
         [this] {
             // Neither the fee line nor the cap correction line counts as settleable, so a
             // prescription holding just these two is refused like an empty one.
             addComputedLine(std::string(domain::kPrescriptionFeeItem), "  0", "300", "0");
             addComputedLine(std::string(domain::kCapCorrectionItem), " 98", "0", "0");
         },
         SaveCheck::NoSettleableLine, kNoSettleableLine.data()},
        {"repair_one_line",
         [this] {
             makeValid(*edit);
             setHeader("javitas", std::string("J"));
         },
         SaveCheck::RepairNeedsTwoLines, kRepairNeedsTwoLines.data()},
        {"field_errors",
         [this] {
             makeValid(*edit);
             // The blank code is the single fault in an otherwise valid prescription, which is why
             // exactly one message naming BNO is expected below.
             setHeader("bno", std::string(""));
         },
         SaveCheck::FieldErrors, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Throws away the previous case's header and lines, so every case is arranged on a fresh
        // header 1 without lines.
        session.rollbackAll();
        session.begin();
        newHeader("     1");
        messages.shown.clear();
        c.arrange();
        EXPECT_EQ(checkForSave(*edit, ctx), c.result);
        if (c.result == SaveCheck::Ready) {
            EXPECT_TRUE(messages.shown.empty());
        }
        if (c.firstMessage) {
            // Must be fatal, because front() on an empty vector is undefined behaviour.
            ASSERT_FALSE(messages.shown.empty());
            EXPECT_EQ(messages.shown.front(), (ShownMessage{"error", c.firstMessage, "Hiba"}));
        }
        if (c.result == SaveCheck::FieldErrors) {
            ASSERT_EQ(messages.shown.size(), 1u);
            EXPECT_EQ(messages.shown[0].text, "BNO\n\nKérem javítsa a hibát!");
        }
    }
}

TEST_F(PrescriptionSave, MissingFundItemRollsTheWholeEditBack) {
    // A 98 % line needs the cap correction item, which the fund's table lacks.
    makeValid(*edit);
    setHeader("jog", Decimal(5, 0));
    // Moves the dates to January 2008 in the same order as before: 1, 2, 3 and 10.
    setDate("kdat", 2008, 1, 3);
    setDate("fdat", 2008, 1, 1);
    setDate("bdat", 2008, 1, 2);
    setDate("datum", 2008, 1, 10);
    forgtet->replace("afa", std::string(" 20")); // the VAT of that year
    // With the fixture's closing date, a prescription dated 10 January 2008 would lie in the
    // closed period and the save would stop at field errors. Ending the period on 31 December 2007
    // lets it get as far as the missing fund item.
    closePeriodElsewhere(dir, store::Date(2007, 12, 31));
    const SaveResult result = savePrescription(session, *edit, SaveContext{*ceg});
    EXPECT_EQ(result.check, SaveCheck::FundItemMissing);
    EXPECT_FALSE(session.inTransaction());
    // Header 1 was appended in the same transaction that SetUp began, so a full rollback leaves no
    // header and no line.
    EXPECT_EQ(forg->visibleCount(), 0u);
    EXPECT_EQ(forgtet->visibleCount(), 0u);
}

TEST_F(PrescriptionSave, ANumberSavedMeanwhileElsewhereMovesTheNewOneOn) {
    session.rollbackAll();
    session.begin();
    forg->appendBlank();
    prefillNewPrescription(*forg, kToday);
    makeValid(*edit);
    ASSERT_EQ(edit->sorszam(), "     1");

    { // another workstation saves number 1 first
        // This header is still uncommitted, so the other session is shown number 1 as well and can
        // save it first.
        Workstation other(dir);
        ASSERT_EQ(other.saveOne().check, SaveCheck::Ready);
    }

    const SaveResult result = savePrescription(session, *edit, SaveContext{*ceg});
    ASSERT_EQ(result.check, SaveCheck::Ready);
    EXPECT_EQ(edit->sorszam(), "     2");
    EXPECT_EQ(result.renumbered, "     2");
    EXPECT_EQ(renumberedNotice(*result.renumbered), "Az új tétel     2 számon felvéve.");
    forgtet->setOrder("sorszam");
    // The line was entered while the header still showed 1, so renumbering has to carry the lines
    // along. The exact set below also proves that no line stayed under some third number.
    EXPECT_TRUE(forgtet->seek("     2"));
    std::set<std::string> numbers;
    for (forgtet->goTop(); !forgtet->eof(); forgtet->skip(1))
        numbers.insert(forgtet->text("sorszam"));
    EXPECT_EQ(numbers, (std::set<std::string>{"     1", "     2"}));
}

TEST_F(PrescriptionSave, TwoWorkstationsSavingAtOnceNeverShareANumber) {
    session.rollbackAll();
    // The parent lets go of its tables before the children open theirs. The fixture's table
    // pointers must not be used after this, so the results are read through freshly opened tables.
    session.closeAll();
    constexpr int kEach = 500;
    const auto workstation = [this] {
        Workstation ws(dir);
        wz::test::ChildProcess::notifyParent();
        // The first save that fails ends the child with exit code 1, which the parent sees through
        // wait().
        for (int i = 0; i < kEach; ++i)
            if (!ws.saveOne().saved()) return 1;
        return 0;
    };
    wz::test::ChildProcess a(workstation);
    wz::test::ChildProcess b(workstation);
    ASSERT_TRUE(a.waitReady());
    ASSERT_TRUE(b.waitReady());
    EXPECT_EQ(a.wait(), 0);
    EXPECT_EQ(b.wait(), 0);

    auto& f = session.open(dir.file("forg.dbf"), store::openOptions("forg", "sorszam"));
    auto& t = session.open(dir.file("forgtet.dbf"), store::openOptions("forgtet", "sorszam"));
    std::set<std::string> headers, lines;
    for (f.goTop(); !f.eof(); f.skip(1)) headers.insert(f.text("sorszam"));
    for (t.goTop(); !t.eof(); t.skip(1)) lines.insert(t.text("sorszam"));
    EXPECT_EQ(f.visibleCount(), uint32_t(2 * kEach));
    // 1000 visible headers with 1000 different numbers means that none is shared.
    EXPECT_EQ(headers.size(), size_t(2 * kEach));
    EXPECT_EQ(lines, headers);
    // The padding makes text order equal number order, as a blank sorts before a digit: "   999"
    // comes before "  1000". A highest of 1000 among 1000 different numbers also means there are
    // no gaps.
    EXPECT_EQ(*headers.rbegin(), domain::sorszamText(2 * kEach));
    EXPECT_TRUE(f.check().empty());
    EXPECT_TRUE(t.check().empty());
}

TEST_F(PrescriptionSave, ANewPrescriptionKeepsItsOwnLinesWhenAnotherSavesItsNumber) {
    session.rollbackAll();
    session.begin();
    forg->appendBlank();
    prefillNewPrescription(*forg, kToday);
    ASSERT_EQ(edit->sorszam(), "     1");

    wz::test::ChildProcess other([this] { // shows number 1 as well, and saves it first
        Workstation ws(dir);
        ws.s.begin();
        ws.forg.appendBlank();
        prefillNewPrescription(ws.forg, kToday);
        makeValid(ws.edit);
        ws.forgtet.replace("gyartszam", std::string("B-1"));
        ws.forgtet.replace("ertek", m("8440"));
        return savePrescription(ws.s, ws.edit, SaveContext{ws.ceg}).saved() ? 0 : 1;
    });
    ASSERT_EQ(other.wait(), 0);
    // The stored line carries the number this header shows, yet it belongs to another
    // prescription. Finding lines by number alone would pick it up here.
    EXPECT_FALSE(edit->goFirstLine());
    EXPECT_FALSE(forgtet->hasRecord()) << "stands on the other prescription's line";

    makeValid(*edit);
    forgtet->replace("gyartszam", std::string("A-1"));
    forgtet->replace("ertek", m("5950"));
    const auto lines = edit->lineRecnos();
    ASSERT_EQ(lines.size(), 1u);
    edit->goLine(lines.front());
    EXPECT_EQ(edit->lineText("gyartszam"), "A-1");
    summaft(*edit);
    // The total takes in this prescription's line alone. With the other's 8440 mixed in it would
    // be 14390 instead of 5950.
    EXPECT_EQ(head("sertek"), m("5950"));

    const SaveResult result = savePrescription(session, *edit, SaveContext{*ceg});
    ASSERT_TRUE(result.saved());
    EXPECT_EQ(result.renumbered, "     2");
    const StoredPrescriptions stored = readStored(dir);
    EXPECT_EQ(stored.headers, (std::multiset<std::string>{"     1", "     2"}));
    EXPECT_EQ(stored.lines.at("     1"), std::vector<std::string>{"B-1"});
    EXPECT_EQ(stored.lines.at("     2"), std::vector<std::string>{"A-1"});
}

TEST_F(PrescriptionSave, APeriodClosedElsewhereWhileTheEditIsOpenRefusesTheSave) {
    // The earliest date offered is the day after the new closing date: closed up to 31 December
    // 2026, open from 1 January 2027.
    const std::string refusal = "Hibás elsz.dátum, kezdete: 2027.01.01\n\nKérem javítsa a hibát!";
    for (const bool modified : {false, true}) {
        SCOPED_TRACE(modified ? "modified" : "new");
        session.rollbackAll();
        // Sets the closing date back, because the previous round moved it to 31 December and the
        // first save of this round would then already be refused.
        closePeriodElsewhere(dir, kTbzar);
        session.begin();
        forg->appendBlank();
        prefillNewPrescription(*forg, kToday);
        makeValid(*edit); // dated 2026.12.10, after the closed period
        if (modified) {
            session.commit();
            EXPECT_FALSE(inClosedPeriod(*edit, committedTbzar(*ceg)));
            session.begin(); // the modification, as the form starts it
            forg->replace("taj", std::string("999999999"));
        }
        const std::string sorszam = edit->sorszam();
        messages.shown.clear();

        closePeriodElsewhere(dir, store::Date(2026, 12, 31));
        EXPECT_TRUE(inClosedPeriod(*edit, committedTbzar(*ceg))) << "Modify is refused now";
        EXPECT_EQ(savePrescription(session, *edit, SaveContext{*ceg}).check,
                  SaveCheck::FieldErrors);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, refusal);
        EXPECT_TRUE(session.inTransaction()) << "the edit goes on";

        store::Session elsewhere;
        store::Table& f =
            elsewhere.open(dir.file("forg.dbf"), store::openOptions("forg", "sorszam"));
        // A separate session sees committed data only. The new prescription must not be found at
        // all, while the modified one is found with its old `taj`.
        ASSERT_EQ(f.seek(sorszam), modified);
        if (modified) {
            EXPECT_EQ(f.trimmed("taj"), "123456788");
        }
    }
}

#if defined(__SANITIZE_ADDRESS__)
// Fewer rounds under AddressSanitizer, which slows every process down. GCC announces it by a macro
// and Clang through __has_feature, whose test is nested because a compiler without it could not
// parse the call.
constexpr int kKills = 30;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr int kKills = 30;
#else
constexpr int kKills = 120;
#endif
#else
constexpr int kKills = 120;
#endif

// One workstation saves all along while another is started and killed again and again,
// wherever it is in its saves: past its commit point too, where the numbering lock goes with
// the process before the prescription is written.
TEST_F(PrescriptionSave, WorkstationsKilledAtRandomMomentsNeverLeaveANumberTwice) {
    session.rollbackAll();
    session.closeAll();
    // Returns only when a save fails, so a child that ends without being killed is itself a test
    // failure.
    const auto saveForever = [this] {
        Workstation ws(dir);
        wz::test::ChildProcess::notifyParent();
        for (;;)
            if (!ws.saveOne().saved()) return 1;
    };
    wz::test::ChildProcess steady(saveForever);
    ASSERT_TRUE(steady.waitReady());
    // The fixed seed repeats the same series of pauses in every run; where a kill lands within a
    // save still depends on process timing.
    std::mt19937 random(20270104);
    std::uniform_int_distribution<int> pause(0, 25000); // microseconds
    for (int k = 0; k < kKills; ++k) {
        wz::test::ChildProcess killed(saveForever);
        // The pause starts once the tables are open, so the kill falls among the saves and not in
        // the start-up.
        ASSERT_TRUE(killed.waitReady());
        std::this_thread::sleep_for(std::chrono::microseconds(pause(random)));
        killed.kill();
        ASSERT_EQ(killed.wait(), -SIGKILL) << "the workstation failed on its own";
    }
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child is still running. This shows that the steady
    // workstation got through every kill without a failed save, and it must be asked before that
    // one is killed too.
    EXPECT_EQ(::waitpid(steady.pid(), &status, WNOHANG), 0) << "the steady workstation failed";
    steady.kill();
    steady.wait();

    const StoredPrescriptions stored = readStored(dir);
    EXPECT_FALSE(stored.headers.empty());
    for (const std::string& number : stored.headers)
        EXPECT_EQ(stored.headers.count(number), 1u) << "number " << number << " twice";
    for (const auto& [number, lines] : stored.lines) {
        EXPECT_EQ(stored.headers.count(number), 1u)
            << "the lines of " << number << " under no single header";
        // saveOne enters exactly one line, so a second line under a number must have come from
        // another prescription.
        EXPECT_EQ(lines.size(), 1u) << "prescription " << number << " holds another's line";
    }
    EXPECT_EQ(stored.lines.size(), stored.headers.size()) << "a header without lines";
}

// A disk that fails at any one write of the save, or vanishes there: the next workstation finds
// the prescription with all its lines, or nothing of it.
TEST_F(PrescriptionSave, ADiskFailingAtAnyWriteLeavesTheWholePrescriptionOrNothing) {
    // Ends the fixture's open transaction, so the folder copied for each attempt holds no
    // half-entered prescription.
    session.rollbackAll();
    struct Outcome {
        bool saved = false;
        uint32_t headers = 0;
        uint32_t lines = 0;
        uint64_t writes = 0;
    };
    // Plays one save in a fresh copy of the folder, so the damage of one attempt cannot reach the
    // next. The faults last until the inner block ends; the session opened afterwards reads
    // through the normal file system.
    const auto attempt = [&](const store::FaultPlan& plan) {
        wz::test::TempDir copy;
        std::filesystem::copy(dir.path(), copy.path(),
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
        Outcome o;
        store::FaultInjector faults(plan);
        {
            store::ScopedFileSystem scoped(faults);
            try {
                Workstation w(copy);
                o.saved = w.saveOne().saved();
            } catch (const store::StoreError&) {
            }
            // Read after the workstation is gone, so the count covers the writes of opening,
            // saving and closing, and the loop below can hit any of them.
            o.writes = faults.counters().writes;
        }
        store::Session s; // the next workstation, which finishes or undoes what was left
        o.headers = s.open(copy.file("forg.dbf")).visibleCount();
        store::Table& t = s.open(copy.file("forgtet.dbf"));
        o.lines = t.visibleCount();
        return o;
    };
    // The run without faults supplies the line count to compare with and the number of writes to
    // go through. The assertions on it keep the loop below from passing without testing anything.
    const Outcome clean = attempt({});
    ASSERT_TRUE(clean.saved);
    ASSERT_EQ(clean.headers, 1u);
    ASSERT_GE(clean.lines, 1u);
    ASSERT_GT(clean.writes, 0u);
    // Every write failing alone; the vanished disk at a few of them, since a reader past the
    // commit point waits out the index its own writer left half-written before it gives up.
    const uint64_t w = clean.writes;
    // For 40 writes these are 1, 10, 20, 30 and 40. With fewer than four, w / 4 is 0, which the
    // loop never reaches, and repeated values merge in the set.
    const std::set<uint64_t> vanishing = {1, w / 4, w / 2, 3 * w / 4, w};
    for (bool vanished : {false, true}) {
        for (uint64_t n = 1; n <= w; ++n) {
            if (vanished && !vanishing.count(n)) continue;
            SCOPED_TRACE(std::string(vanished ? "disk gone at write " : "write failing: ") +
                         std::to_string(n));
            store::FaultPlan plan;
            plan.failWrite = n;
            plan.sticky = vanished;
            const Outcome o = attempt(plan);
            // If nothing is found, the save must not have reported success. The other branch
            // leaves `saved` unchecked, since a write that fails after the commit point can raise
            // an error although the prescription is later recovered whole.
            if (o.headers == 0) {
                EXPECT_EQ(o.lines, 0u);
                EXPECT_FALSE(o.saved);
            } else {
                EXPECT_EQ(o.headers, 1u);
                EXPECT_EQ(o.lines, clean.lines);
            }
        }
    }
}

} // namespace
} // namespace wz::prescriptions::test
