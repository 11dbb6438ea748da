// The prescription entry form over a tiny organisation: opening, New and Save through the
// fields, the refusals of Modify, the re-record copy, deleting, and the field handlers.
#ifndef Q_MOC_RUN
#include "core/domain/item.h"
#include "core/rules/run_state.h"
#include "core/rules/text.h"
#include "core/store/session.h"
#include "support/installation.h"
#endif
#include "core/ui/field_formats.h"
#include "prescriptions/screens/entry_form.h"
#include "qt_test_main.h"
#include "support/scripted_message_boxes.h"
#include "ui_test_support.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <filesystem>
#include <memory>

#include "entry_fixture.h"

using namespace entry_test;

// Drives the entry form as a user would, pressing its buttons and typing into its fields, then
// checks the screen, the message boxes and the records behind them. Every test builds its own Form
// over the fixture's prescriptions 1 and 2, so tests share no state. New or Modify opens an edit,
// which Save or Undo ends; where a test looks at boxes after several steps, it clears the list
// first. Replies to questions are taken from the scripted answers, so they must be set before the
// press that asks. Slots ending in _data supply the rows for the slot of the same name.
class EntryFormTest : public QObject {
    Q_OBJECT
private slots:
    // Number 2 owns two lines and number 1 owns one, so a grid that did not filter by prescription
    // number would show three rows here.
    void opensOnTheLastPrescriptionWithOnlyItsLines() {
        Form f;
        QCOMPARE(f.w->windowTitle(), QStringLiteral("Vények rögzítése"));
        QCOMPARE(f.field<QLineEdit>("sorszam")->text(), QStringLiteral("2"));
        QTableWidget* grid = f.w->linesGrid();
        QCOMPARE(grid->rowCount(), 2);
        QCOMPARE(grid->horizontalHeaderItem(7)->text(), QStringLiteral("Felírt cikk"));
        // The second line's prescribed item differs from its item: shown red.
        QVERIFY(grid->item(0, 0)->foreground().color() != grid->item(1, 0)->foreground().color());
        QVERIFY(!f.w->prescribedItemButton(0)->isEnabled());
        // The correction types the form relies on are there, the existing one kept.
        store::Table& k = f.session.table("korrtip");
        // Comparing the whole list fixes the order as well as the content, and a code added twice
        // would fail it too.
        std::vector<std::string> codes;
        for (k.goTop(); !k.eof(); k.skip(1)) codes.push_back(k.trimmed("kod"));
        QCOMPARE(codes, (std::vector<std::string>{"K1", "K5", "K6", "84"}));
        // The repair lines are picked from products and fees apart.
        QVERIFY(wz::domain::lookupItem(f.session.table("cik_dij"), "310000002"));
        QVERIFY(!wz::domain::lookupItem(f.session.table("cik_dij"), "310000001"));
        QVERIFY(wz::domain::lookupItem(f.session.table("cik_termek"), "310000001"));
        QVERIFY(!f.w->hundredPercentLabel()->isVisible());
    }

    // The grid button records a line's prescribed item through the picker, only while editing.
    void prescribedItemButtonRecordsTheLinesPrescribedItem() {
        Form f;
        QTableWidget* grid = f.w->linesGrid();
        // The first cell of a row carries the record number of its line under Qt::UserRole.
        // Reading through it moves the current record of forgtet in the session the form also
        // uses, so each call positions the table afresh.
        const auto fcikkOf = [&](int row) {
            store::Table& tet = f.session.table("forgtet");
            tet.goTo(grid->item(row, 0)->data(Qt::UserRole).toUInt());
            return tet.trimmed("fcikk");
        };
        // Taken before anything is edited, as the reference for a row that is not red; the later
        // comparisons depend on it.
        const QColor plain = grid->item(0, 0)->foreground().color();
        f.press(U::Gomb_Modify);
        QVERIFY(f.w->prescribedItemButton(0)->isEnabled());
        // A line without a prescribed item: its own code comes back from the picker at once.
        f.w->prescribedItemButton(0)->click();
        // Lets whatever the click queued run before the record and the colour are read.
        QApplication::processEvents();
        QCOMPARE(fcikkOf(0), std::string("310000001"));
        QCOMPARE(grid->item(0, 0)->foreground().color(), plain);
        // A prescribed item other than the line's stays, and keeps the row red.
        f.w->prescribedItemButton(1)->click();
        QApplication::processEvents();
        QCOMPARE(fcikkOf(1), std::string("310000001"));
        QVERIFY(grid->item(1, 0)->foreground().color() != plain);
        f.press(U::Gomb_Save);
        QCOMPARE(f.w->buttons().state(), U::State::Browsing);
        QVERIFY(!f.w->prescribedItemButton(0)->isEnabled());
        // Read again after Save, since the earlier checks saw the value while the edit was still
        // open.
        QCOMPARE(fcikkOf(0), std::string("310000001"));
    }

    // Another workstation saves the number the form shows before the form's Save: the form's
    // prescription and its lines take the next free number, and a box says which.
    void aNumberSavedElsewhereMeanwhileMovesTheFormsPrescriptionOn() {
        Form f;
        f.press(U::Gomb_New);
        // One above the fixture's highest number, 2. It is provisional: a second session can still
        // take 3 before this form saves.
        QCOMPARE(f.field<QLineEdit>("sorszam")->text(), QStringLiteral("3"));
        f.retype("datum", QStringLiteral("20261215"));
        // The identifier comes before the stamp on purpose, because leaving it fills the stamp
        // from its own digits; the stamp typed afterwards replaces that.
        f.retype("orvos", QStringLiteral("210000000000000007"));
        f.retype("taj", QStringLiteral("123456788"));
        f.retype("pecset", QStringLiteral("1234567"));
        f.retype("fdat", QStringLiteral("20261201"));
        f.retype("bdat", QStringLiteral("20261202"));
        f.retype("kdat", QStringLiteral("20261203"));
        f.retype("szuldat", QStringLiteral("19500505"));
        f.retype("bno", QStringLiteral("M1610"));
        f.w->addLineButton()->click();
        f.retype("cikknev", QStringLiteral("310000001"));
        f.retype("menny", QStringLiteral("1"));
        {
            // The inner block gives the second session its own transaction and closes it before
            // the form saves. The number is a six-character, right-aligned key, so its leading
            // spaces are part of the value.
            store::Session other;
            auto& h = other.open(f.in.org + "/forg.dbf", store::openOptions("h", "sorszam"));
            other.begin();
            h.appendBlank();
            h.replace("sorszam", std::string("     3"));
            h.replace("datum", store::Date(2026, 12, 14));
            other.commit();
        }
        // Cleared so that the count of one below covers boxes raised by Save alone.
        f.boxes.shown.clear();
        f.press(U::Gomb_Save);
        QCOMPARE(f.w->buttons().state(), U::State::Browsing);
        QCOMPARE(f.boxes.shown.size(), size_t(1));
        QCOMPARE(f.boxes.shown.back().text, std::string("Az új tétel     4 számon felvéve."));
        // The line must have moved to 4 with its header. Number 3 now belongs to the other
        // session's header, which has no lines, so any line found under 3 would be one the form
        // left behind.
        QCOMPARE(f.storedItems("     4"), std::vector<std::string>{"310000001"});
        QCOMPARE(f.storedItems("     3"), std::vector<std::string>{});
    }

    // Follows one prescription from New to the stored record. The order of the fields matters:
    // several of them fill or prepare the next one, and the checks in between catch those values
    // before they are overtyped.
    void aNewPrescriptionIsEnteredThroughItsFieldsAndSaved() {
        Form f;
        f.press(U::Gomb_New);
        // The value is "1" while a new prescription is being entered and empty again once Save has
        // ended the edit.
        QCOMPARE(f.w->trk(), std::string("1"));
        QCOMPARE(f.field<QLineEdit>("sorszam")->text(), QStringLiteral("3"));
        // The settlement date of the highest-numbered prescription, not today.
        QCOMPARE(f.forg().date("datum"), store::Date(2026, 12, 10));
        QVERIFY(f.focused("datum"));
        f.retype("datum", QStringLiteral("20261215"));
        // Leaving the settlement date triggers the extra call, once, with "1".
        QCOMPARE(f.extraCalls, std::vector<std::string>{"1"});
        // An ö typed in the identifier is stored as 0, so 21ö0... becomes 2100... with its length
        // unchanged.
        f.retype("orvos", QStringLiteral("21ö000000000000007"));
        QCOMPARE(f.forg().trimmed("orvos"), std::string("210000000000000007"));
        QCOMPARE(f.forg().trimmed("pecset"), std::string("0000000")); // positions 6-10 + "00"
        // The first five digits are kept and what follows is zero-filled to two: 12345 and 6 give
        // 1234506. With five digits alone the ending is 00.
        f.retype("pecset", QStringLiteral("123456"));
        QCOMPARE(f.forg().trimmed("pecset"), std::string("1234506"));
        f.retype("taj", QStringLiteral("123456788"));
        // Typed a second time, now complete, so that leaving it lands in the prescription date,
        // which the next check expects to find already prepared.
        f.retype("pecset", QStringLiteral("1234567"));
        // Entering an empty date field types the settlement year into it.
        QCOMPARE(f.field<QLineEdit>("fdat")->displayText(), QStringLiteral("2026.  .  "));
        // The offscreen window's re-activation puts the cursor back to the start.
        f.field<QLineEdit>("fdat")->setCursorPosition(5);
        f.typeOn("fdat", QStringLiteral("1201"));
        QCOMPARE(f.forg().date("fdat"), store::Date(2026, 12, 1));
        f.retype("bdat", QStringLiteral("20261202"));
        f.retype("kdat", QStringLiteral("20261203"));
        f.retype("szuldat", QStringLiteral("19500505"));
        // Besides dropping the space and the dot, the field turns the letter into a capital.
        f.retype("bno", QStringLiteral("m 16.10"));
        QCOMPARE(f.forg().trimmed("bno"), std::string("M1610")); // space and dot never typed
        QVERIFY(f.boxes.shown.empty());

        f.w->addLineButton()->click();
        QVERIFY(f.focused("cikknev"));
        // Entering the item code moves the focus on to the quantity, where the next value is
        // typed.
        f.retype("cikknev", QStringLiteral("310000001"));
        QVERIFY(f.focused("menny"));
        f.retype("menny", QStringLiteral("2"));
        QCOMPARE(f.w->linesGrid()->rowCount(), 1);
        // Two pieces at 10 000 each; the header's total is checked against the same sum after
        // Save.
        QCOMPARE(f.forgtet().number("ertek"), dec("20000"));
        f.press(U::Gomb_Save);
        // No box at all: number 3 was still free, so Save had no change of number to announce.
        QCOMPARE(f.boxes.shown, std::vector<ShownBox>{});
        QCOMPARE(f.w->buttons().state(), U::State::Browsing);
        QCOMPARE(f.w->trk(), std::string());

        // A separate session reads what was committed, independently of the records the form has
        // open.
        store::Session s;
        auto& h = s.open(f.in.org + "/forg.dbf", store::openOptions("h", "sorszam"));
        QVERIFY(h.seek("     3"));
        QCOMPARE(h.date("datum"), store::Date(2026, 12, 15));
        QCOMPARE(h.trimmed("forghely"), std::string("2000"));
        QCOMPARE(h.number("jog"), store::Decimal(1, 0));
        QCOMPARE(h.number("sertek"), dec("20000"));
        QCOMPARE(f.storedItems("     3"), std::vector<std::string>{"310000001"});
    }

    // The refusals come in two stages: a prescription without lines is turned down first, and once
    // it has a line the missing header fields are reported. Neither refusal ends the edit.
    void saveIsRefusedUntilThePrescriptionIsWhole() {
        Form f;
        f.press(U::Gomb_New);
        f.press(U::Gomb_Save);
        QCOMPARE(f.boxes.shown.back(),
                 (ShownBox{"error", "Hiba", "A vénynek nincs elszámolható tétele!"}));
        QCOMPARE(f.w->buttons().state(), U::State::Appending);
        f.w->addLineButton()->click();
        f.retype("cikknev", QStringLiteral("310000001"));
        f.retype("menny", QStringLiteral("1"));
        f.boxes.shown.clear();
        f.press(U::Gomb_Save);
        // The whole-prescription check lists what is missing; the edit goes on.
        QCOMPARE(f.boxes.shown.size(), size_t(1));
        QCOMPARE(f.boxes.shown[0].kind, std::string("warning"));
        QVERIFY(QString::fromStdString(f.boxes.shown[0].text).startsWith(QStringLiteral("Orvos")) ||
                f.boxes.shown[0].text.find("Orvos") != std::string::npos);
        QCOMPARE(f.w->buttons().state(), U::State::Appending);
        // Undo asks before discarding a prescription with lines, so the Yes has to be waiting
        // before the press.
        f.boxes.answers = {true}; // throw the prescription and its line away
        f.press(U::Gomb_Undo);
        // Back to the fixture's two headers, with the unsaved number 3 gone along with its line.
        QCOMPARE(f.forg().visibleCount(), 2u);
        QCOMPARE(f.storedItems("     3"), std::vector<std::string>{});
    }

    // Both refusals must leave the form browsing. Number 1 fails on its date; number 2 lies in an
    // open period and fails once its lines have been removed behind the form's back.
    void modifyIsRefusedInAClosedPeriodAndWithoutLines() {
        Form f;
        f.press(U::Gomb_Prev); // number 1, dated in the closed period
        QCOMPARE(f.field<QLineEdit>("sorszam")->text(), QStringLiteral("1"));
        f.press(U::Gomb_Modify);
        QCOMPARE(f.boxes.shown.back(),
                 (ShownBox{"error", "Hiba",
                           "Lezárt elszámolási időszakba eső tétel! Nem módosítható!"}));
        QCOMPARE(f.w->buttons().state(), U::State::Browsing);

        // Number 2 with its lines gone.
        f.press(U::Gomb_Next);
        store::Table& t = f.forgtet();
        t.goTop();
        while (!t.eof()) {
            // The comparison uses the untrimmed text, so the literal needs its leading spaces. The
            // loop still steps on from a record it has just deleted.
            if (t.text("sorszam") == "     2") t.deleteRecord();
            t.skip(1);
        }
        f.press(U::Gomb_Modify);
        QCOMPARE(
            f.boxes.shown.back(),
            (ShownBox{"error", "Hiba", "A vénynek nincs elszámolható tétele, kérjük törölje!"}));
        QCOMPARE(f.w->buttons().state(), U::State::Browsing);
        // A refused Modify must not leave a transaction open, since no Save or Undo would follow
        // to close it.
        QVERIFY(!f.session.inTransaction());
    }

    // The copy is a real record with its own number and lines while it is being modified, so Undo
    // has to remove all of it and bring the form back to the prescription it came from.
    void aRerecordCopyIsAnnouncedAndUndoLeavesNoTrace() {
        Form f;
        // The search answers "*" to ask for a copy of the current prescription instead of a move
        // to another one.
        f.findResult = "*";
        f.press(U::Gomb_Find); // the modification of the copy begins at once
        QCOMPARE(f.boxes.shown.back(),
                 (ShownBox{"information", "",
                           "Az új tétel     3 számon felvéve.\nA célnak megfelelően módosítsa,\n"
                           "vagy ha téves felvitel, törölje ki!"}));
        QCOMPARE(f.w->buttons().state(), U::State::Modifying);
        QCOMPARE(f.forg().text("sorszam"), std::string("     3"));
        // The copy starts without a settlement date, although number 2, from which it is made, has
        // one.
        QVERIFY(f.forg().date("datum").empty());
        QCOMPARE(f.w->linesGrid()->rowCount(), 2);
        f.press(U::Gomb_Undo);
        QCOMPARE(f.forg().visibleCount(), 2u);
        QCOMPARE(f.storedItems("     3"), std::vector<std::string>{});
        QCOMPARE(f.field<QLineEdit>("sorszam")->text(), QStringLiteral("2"));
        // If this flag stayed set, the next ordinary Modify could be taken for another re-record.
        QVERIFY(!f.w->rerecording());
    }

    // Answers No and then Yes to the same question: the first press must change nothing, the
    // second must remove the header and its two lines. Number 1 keeping its single line shows that
    // the deletion goes by number.
    void deletingAPrescriptionTakesItsLines() {
        Form f;
        f.boxes.answers = {false};
        f.press(U::Gomb_Delete);
        QCOMPARE(f.forg().visibleCount(), 2u);
        QCOMPARE(f.storedItems("     2").size(), size_t(2));
        f.boxes.answers = {true};
        f.press(U::Gomb_Delete);
        QCOMPARE(f.forg().visibleCount(), 1u);
        QCOMPARE(f.storedItems("     2"), std::vector<std::string>{});
        QCOMPARE(f.storedItems("     1").size(), size_t(1));
    }

    void findWithoutTheSearchFormSaysSo() {
        Form f;
        // The old form is destroyed first. make_unique would otherwise build the new one while the
        // old still existed, leaving two forms over the same session for a moment.
        f.w.reset();
        EntryFormLinks none;
        f.w = std::make_unique<EntryForm>(f.session, f.state, kToday, none);
        wz::ui::test::activate(f.w.get());
        f.press(U::Gomb_Find);
        QCOMPARE(f.boxes.shown.back().kind, std::string("information"));
        QCOMPARE(f.field<QLineEdit>("sorszam")->text(), QStringLiteral("2"));
    }

    // A warning and a refusal are separate matters here: "stays" says whether the focus remains in
    // the field, and "stored" what the record holds afterwards, which is often the faulty text
    // itself.
    void headerFieldsCheckWhatIsTyped_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message"); // "" for none
        QTest::addColumn<bool>("stays");
        QTest::addColumn<QString>("storedField");
        QTest::addColumn<QString>("stored");
        QTest::newRow("antsz eight characters") << "antsz"
                                                << "12345678"
                                                << "Hibás ÁNTSZ szám!" << true << "antsz"
                                                << "12345678";
        QTest::newRow("antsz nine") << "antsz"
                                    << "A23456789"
                                    << "" << false << "antsz"
                                    << "A23456789";
        // The check digit of a TAJ number is the last digit of the first eight weighted 3 and 7 in
        // turn. For 12345678 that sum is 188, so 123456788 passes and this one draws a warning,
        // yet the field may be left.
        QTest::newRow("taj wrong checked digit") << "taj"
                                                 << "123456789"
                                                 << "Hibás TAJ szám!" << false << "taj"
                                                 << "123456789";
        QTest::newRow("stamp of five gets 00") << "pecset"
                                               << "12345"
                                               << "" << false << "pecset"
                                               << "1234500";
        // Fewer than five digits are not filled up: the text is kept as typed, with a warning.
        QTest::newRow("stamp too short") << "pecset"
                                         << "123"
                                         << "Hibás pecsét!" << false << "pecset"
                                         << "123";
        // The same digits ending in 7 are accepted in the other tests, so the last digit alone
        // causes this refusal.
        QTest::newRow("identifier with bad check digit")
            << "orvos"
            << "210000000000000004"
            << "Hibás vényazonosító!" << true << "orvos"
            << "210000000000000004";
        QTest::newRow("public care number with a letter")
            << "kgyszam"
            << "12a"
            << "Csak számjegy elfogadott!" << true << "kgyszam"
            << "12a";
        // The prescription being modified has lines, so the X is turned down and the record stays
        // empty.
        QTest::newRow("repair field other than J or K")
            << "javitas"
            << "X"
            << "A tartalom változtatása csak az összes tétel törlése után "
               "lehetséges!"
            << false << "javitas"
            << "";
        QTest::newRow("rental month above months")
            << "kolcsaktho"
            << "5"
            << "Az aktuális hónap száma nagyobb, mint a kölcsönzés hónapjainak száma" << true
            << "kolcsaktho"
            << "5";
    }
    void headerFieldsCheckWhatIsTyped() {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(bool, stays);
        QFETCH(QString, storedField);
        QFETCH(QString, stored);
        Form f;
        f.press(U::Gomb_Modify);
        QCOMPARE(f.w->buttons().state(), U::State::Modifying);
        // Kept in a named variable because constData() points into it and is used in several calls
        // below.
        const QByteArray name = field.toLatin1();
        // Forced on so that a row tests the field's own check, whether or not this prescription
        // would have the field enabled.
        f.field(name.constData())->setEnabled(true);
        f.retype(name.constData(), typed);
        if (message.isEmpty())
            QCOMPARE(f.boxes.shown, std::vector<ShownBox>{});
        else {
            QVERIFY(!f.boxes.shown.empty());
            // The first box is the one compared, so a further box raised on the way out does not
            // disturb the check.
            QCOMPARE(QString::fromStdString(f.boxes.shown.front().text), message);
        }
        QCOMPARE(f.focused(name.constData()), stays);
        const store::Value v = f.forg().get(storedField.toStdString());
        // Text fields are read as text and others as numbers turned into trimmed text, which lets
        // one string column serve both; the rental month compares as "5".
        const std::string got = std::holds_alternative<std::string>(v)
                                    ? f.forg().trimmed(storedField.toStdString())
                                    : std::string(wz::core::trim(
                                          f.forg().number(storedField.toStdString()).toString()));
        QCOMPARE(QString::fromStdString(got), stored);
    }

    void fieldsThatNeedTheLinesGoneRefuseEntering_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("message");
        QTest::newRow("legal title") << "jog"
                                     << "A jogcím csak az összes tétel törlése után módosítható!";
        QTest::newRow("permit number")
            << "egyengszam"
            << "A mező kitöltése csak az összes tétel törlése után lehetséges!";
    }
    // The refusal comes on entering the field, before anything is typed, because number 2 still
    // has its lines.
    void fieldsThatNeedTheLinesGoneRefuseEntering() {
        QFETCH(QString, field);
        QFETCH(QString, message);
        Form f;
        f.press(U::Gomb_Modify);
        const QByteArray name = field.toLatin1();
        // The focus is first put on a neutral field, so that moving to the tested one is a real
        // change of focus.
        f.field("antsz")->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        f.field(name.constData())->setEnabled(true);
        f.field(name.constData())->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        // A second pass, so that work the first one leaves queued is done before the box and the
        // focus are read.
        QApplication::processEvents();
        QVERIFY(!f.boxes.shown.empty());
        QCOMPARE(f.boxes.shown.back(), (ShownBox{"error", "Hiba", message.toStdString()}));
        QVERIFY(!f.focused(name.constData()));
    }

    // Works on a new prescription without lines, where the permit number and the title may still
    // be changed.
    void aPermitNumberAndTitleNineSetTheHeader() {
        Form f;
        f.press(U::Gomb_New);
        // Written straight to the record, past the field handlers, to give the permit number
        // something to clear.
        f.forg().replace("javitas", txt("J"));
        f.forg().replace("kgyszam", txt("123"));
        f.field("egyengszam")->setEnabled(true);
        f.retype("egyengszam", QStringLiteral("E123"));
        QCOMPARE(f.forg().number("jog"), store::Decimal(1, 0));
        QCOMPARE(f.forg().trimmed("javitas"), std::string());
        QCOMPARE(f.forg().trimmed("kgyszam"), std::string());
        QVERIFY(f.field("egyengtip")->isEnabled());

        f.forg().replace("egyengszam", txt(""));
        f.boxes.answers = {true};
        auto* jog = f.field<QComboBox>("jog");
        jog->setEnabled(true);
        jog->setFocus(Qt::OtherFocusReason);
        // The index counts from 0, so 8 is the ninth title. Setting it from code does not emit
        // activated(); the Tab after it leaves the field as a user would.
        jog->setCurrentIndex(8); // "Hadirokkant"
        QTest::keyClick(jog, Qt::Key_Tab);
        QApplication::processEvents();
        QCOMPARE(f.boxes.shown.back(),
                 (ShownBox{"question", "Hadirokkant", "100 % elvi térítési díjas?"}));
        QVERIFY(f.forg().logical("hr100"));
        QCOMPARE(f.forg().trimmed("pecset"), std::string("0000000"));
        QCOMPARE(f.forg().trimmed("orvos").substr(0, 2), std::string("90"));
        QVERIFY(f.w->hundredPercentLabel()->isVisible());
    }

    // The field warns but does not hold the user: it fills in five zeros itself and lets the focus
    // go.
    void anEmptyBnoOfACorrectionBecomesZeros() {
        Form f;
        f.press(U::Gomb_Modify);
        f.forg().replace("korr", true);
        f.retype("bno", QString());
        QCOMPARE(f.boxes.shown.back(), (ShownBox{"warning", "Hiba", "A mező kitöltése kötelező!"}));
        QCOMPARE(f.forg().trimmed("bno"), std::string("00000"));
        QVERIFY(!f.focused("bno"));
    }

    // The sign and the size of the quantity are checked apart: -1 depends on the correction flag,
    // while 101 is allowed but must be confirmed.
    void lineQuantityIsChecked_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("correction");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("stays");
        QTest::newRow("zero outside a repair")
            << "0" << false << "A mennyiség nem lehet 0!" << true;
        QTest::newRow("negative outside a correction")
            << "-1" << false << "Negatív mennyiség csak korrekció kiválasztásával lehet!" << true;
        QTest::newRow("negative in a correction") << "-1" << true << "" << false;
        // No answer is queued for this question, and the scripted box then counts as No, so the
        // focus stays on the quantity.
        QTest::newRow("101 asks and No stays")
            << "101" << false << "Biztos jó a mennyiség?" << true;
        QTest::newRow("plain") << "3" << false << "" << false;
    }
    void lineQuantityIsChecked() {
        QFETCH(QString, typed);
        QFETCH(bool, correction);
        QFETCH(QString, message);
        QFETCH(bool, stays);
        Form f;
        f.press(U::Gomb_Modify);
        // Set before the line is added, so the flag is already in place when the quantity is
        // checked.
        if (correction) f.forg().replace("korr", true);
        f.w->addLineButton()->click();
        f.retype("cikknev", QStringLiteral("310000001"));
        f.retype("menny", typed);
        if (message.isEmpty())
            QCOMPARE(f.boxes.shown, std::vector<ShownBox>{});
        else
            QCOMPARE(QString::fromStdString(f.boxes.shown.back().text), message);
        QCOMPARE(f.focused("menny"), stays);
    }

    // A duplicate is recognised when the serial number is left, the last of the three fields. The
    // first pass adds a third line to the two of number 2; the second adds a fourth, which is
    // removed again, leaving three.
    void aSecondLineWithTheSameItemAndSerialIsDeleted() {
        Form f;
        f.press(U::Gomb_Modify);
        for (int i = 0; i < 2; ++i) {
            f.w->addLineButton()->click();
            f.retype("cikknev", QStringLiteral("310000003"));
            f.retype("menny", QStringLiteral("1"));
            f.retype("gyartszam", QStringLiteral("SN1"));
        }
        QCOMPARE(
            f.boxes.shown.back().text,
            std::string("Ezen a vényen van már ilyen tétel!\nCikk=310000003     Gyári szám=SN1"));
        QCOMPARE(f.w->linesGrid()->rowCount(), 3);
        QVERIFY(QApplication::focusWidget() == f.w->addLineButton());
    }

    // The position of a line decides which items it accepts: the first takes a product, the second
    // a fee. A third is refused.
    void aRepairTakesTwoLinesFromProductsAndFees() {
        Form f;
        f.press(U::Gomb_New);
        f.forg().replace("javitas", txt("J"));
        f.forg().replace("munkalap", txt("123456789012345678"));
        f.w->addLineButton()->click();
        // A fee item is no product: the material line is not added.
        f.retype("cikknev", QStringLiteral("310000002"));
        QCOMPARE(f.w->linesGrid()->rowCount(), 0);
        f.w->addLineButton()->click();
        f.retype("cikknev", QStringLiteral("310000001"));
        QCOMPARE(f.w->linesGrid()->rowCount(), 1);
        f.w->addLineButton()->click();
        f.retype("cikknev", QStringLiteral("310000002"));
        QCOMPARE(f.w->linesGrid()->rowCount(), 2);

        // The last record number belongs to the line just added; "D" marks it as the labour line.
        f.forgtet().goTo(f.w->edit().lineRecnos().back());
        QCOMPARE(f.forgtet().trimmed("tip"), std::string("D"));
        f.boxes.shown.clear();
        f.w->addLineButton()->click();
        QCOMPARE(f.boxes.shown.back(),
                 (ShownBox{"warning", "Hiba", "Javításnál nem lehet 2 tételnél több!"}));
        // Deleting the material line takes the labour line with it.
        f.w->linesGrid()->setCurrentCell(0, 0);
        // A single Yes covers both lines, since the labour line cannot remain without its material
        // line.
        f.boxes.answers = {true};
        f.w->deleteLineButton()->click();
        QCOMPARE(f.w->linesGrid()->rowCount(), 0);
    }
};

// The class with Q_OBJECT is declared in a source file, not a header, so the code moc generates
// for it must be included after the class; without it the test would not link.
WZ_QTEST_MAIN(EntryFormTest)
#include "entry_form_test.moc"
