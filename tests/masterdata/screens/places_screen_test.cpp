// The dispensing places screen over real tables: what it shows, the code check when a code is
// left, saving a new and a modified place, the abandoned new place, the table held exclusively.
#ifndef Q_MOC_RUN
#include "core/rules/run_state.h"
#include "core/schema/schema.h"
#include "core/store/io/fault_file.h"
#include "core/store/session.h"
#include "core/store/store_error.h"
#include "support/temp_dir.h"
#endif
#include "core/ui/screen_registry.h"
#include "core/ui/table_grid.h"
#include "masterdata/screens/places_screen.h"
#include "masterdata/screens/register_masterdata.h"
#include "qt_test_main.h"
#include "support/scripted_message_boxes.h"
#include "ui_test_support.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <memory>

using wz::masterdata::PlacesScreen;
using wz::ui::ShownBox;
using U = wz::ui::Unigomb;
namespace store = wz::store;

namespace {

// An organisation directory with its record and two places, 2000 and 2500.
struct Org {
    // Declared ahead of places because members initialise in declaration order and places takes
    // its path from dir.
    wz::test::TempDir dir;
    std::string places = dir.file("forghely.dbf");
    Org() {
        wz::core::createTable(wz::core::tableDefn("ceg"), dir.file("ceg.dbf"));
        wz::core::createTable(wz::core::tableDefn("forghely"), places);
        store::Session s;
        store::Table& t = s.open(places);
        // Rows go in with 2500 ahead of 2000, the reverse of code order, so a screen that listed
        // records as stored would show 2500 first and fail the order checks.
        for (auto [code, name, antsz] : {std::array<const char*, 3>{"2500", "Fiók", "111111111"},
                                         std::array<const char*, 3>{"2000", "Bolt", "222222222"}}) {
            t.appendBlank();
            t.replace("forghely", std::string(code));
            t.replace("forgnev", std::string(name));
            t.replace("antsz", std::string(antsz));
        }
    }
    // The places as another workstation sees them, in code order: "code name antsz;".
    std::string committed() {
        store::Session s;
        // Opens the table in a session of its own, which throws while a screen still holds it.
        // Tests therefore reset the screen before they call this.
        store::Table& t = s.open(places, store::openOptions("", "forghely"));
        std::string out;
        for (t.goTop(); !t.eof(); t.skip())
            out +=
                t.trimmed("forghely") + " " + t.trimmed("forgnev") + " " + t.trimmed("antsz") + ";";
        return out;
    }
};

// A live places screen with helpers that drive it by clicks and keys. Tests may end the screen
// early by resetting w, which lets go of the table while the session lives on.
struct Screen {
    store::Session session;
    // Declared after session so that it is destroyed first: the screen works on that session and
    // must not outlive it.
    std::unique_ptr<PlacesScreen> w;
    explicit Screen(Org& org) {
        // The screen opens its tables while it is being constructed, so the directory has to be
        // set before that.
        session.searchPath().setDirectories({org.dir.path()});
        w = std::make_unique<PlacesScreen>(session);
        // The focus checks and the Tab handling need an active window; hasFocus asks the
        // application which widget holds the keyboard focus.
        wz::ui::test::activate(w.get());
    }
    QAbstractButton* b(U::Button which) { return w->buttons().button(which); }
    void press(U::Button which) {
        // Clicking a disabled button does nothing in Qt, so without this check a wrongly disabled
        // button would go unnoticed here. A failure is recorded and leaves press, not the calling
        // test.
        QVERIFY2(b(which)->isEnabled(), "pressed a disabled button");
        b(which)->click();
        QApplication::processEvents();
    }
    // Types a code into a new place and leaves the field with Tab.
    void leaveCode(const QString& code) {
        QLineEdit* c = w->codeEdit();
        c->clear();
        wz::ui::test::typeText(c, code);
        // The Tab key moves the focus off the field, and that is what sets off the check of the
        // code; setting the text alone would not. An empty code is typed as nothing, leaving the
        // field blank.
        QTest::keyClick(c, Qt::Key_Tab);
        QApplication::processEvents();
    }
    bool hasFocus(QWidget* x) { return QApplication::focusWidget() == x; }
};

} // namespace

// Qt Test runs each private slot as a test of its own, except the one ending in _data, which
// supplies the rows for its namesake. Each test builds its own Org, so nothing saved in one shows
// up in another.
class PlacesScreenTest : public QObject {
    Q_OBJECT
private slots:
    void opensBrowsingInCodeOrder() {
        Org org;
        Screen s(org);
        QCOMPARE(s.w->windowTitle(), QStringLiteral("Forgalmazói helyek"));
        QVERIFY(s.b(U::Gomb_Find)->isHidden());
        QVERIFY(s.b(U::Gomb_Print)->isHidden());
        QCOMPARE(s.w->buttons().state(), U::State::Browsing);
        for (QLineEdit* e : {s.w->codeEdit(), s.w->nameEdit(), s.w->antszEdit()})
            QVERIFY(!e->isEnabled());
        // The first record in code order is shown.
        QCOMPARE(s.w->codeEdit()->text(), QStringLiteral("2000"));
        QCOMPARE(s.w->nameEdit()->text(), QStringLiteral("Bolt"));
        QCOMPARE(s.w->antszEdit()->text(), QStringLiteral("222222222"));
        QStringList labels;
        for (QLabel* l : s.w->findChildren<QLabel*>()) labels << l->text();
        for (const char* caption : {"Kód", "Megnevezés", "ÁNTSZ szám", "( Kilencjegyű azon. )"})
            QVERIFY2(labels.contains(QString::fromUtf8(caption)), caption);
        auto& model = s.w->grid().tableModel();
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("ÁNTSZ szám"));
        // Row 1, column 1 is the name of the second place in code order: 2500 Fiók, although it
        // was stored first.
        QCOMPARE(model.data(model.index(1, 1)).toString(), QStringLiteral("Fiók"));
        QCOMPARE(s.w->codeEdit()->maxLength(), 4);
        QCOMPARE(s.w->nameEdit()->maxLength(), 40);
        QCOMPARE(s.w->antszEdit()->maxLength(), 9);
    }

    // Codes from 2000 to 2999 are in range. Outside it the code is refused without a message;
    // inside it a code already in the table is refused with the duplicate box. The fixture takes
    // 2000, so 2001 stands for the low end being accepted.
    void codeCheckOnLeaving_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("duplicateBox");
        QTest::newRow("below the range") << "1999" << false << false;
        QTest::newRow("above the range") << "3000" << false << false;
        QTest::newRow("lowest") << "2000" << false << true; // taken in the fixture
        QTest::newRow("free lowest+1") << "2001" << true << false;
        QTest::newRow("highest") << "2999" << true << false;
        QTest::newRow("existing") << "2500" << false << true;
    }
    void codeCheckOnLeaving() {
        QFETCH(QString, code);
        QFETCH(bool, accepted);
        QFETCH(bool, duplicateBox);
        Org org;
        wz::ui::ScriptedMessageBoxes boxes;
        Screen s(org);
        s.press(U::Gomb_New);
        QVERIFY(s.w->codeEdit()->isEnabled());
        QVERIFY(s.hasFocus(s.w->codeEdit()));
        s.leaveCode(code);
        // Acceptance is read from the focus: a refused code keeps the cursor in the field, an
        // accepted one lets Tab move on.
        QCOMPARE(s.hasFocus(s.w->codeEdit()), !accepted);
        // The new place stays open either way; a refusal does not abandon it. With 1999 the user
        // is still appending and can correct the code.
        QCOMPARE(s.w->buttons().state(), U::State::Appending);
        if (duplicateBox) {
            QCOMPARE(boxes.shown, (std::vector<ShownBox>{{"error", "", "Létező azonosító!"}}));
        } else {
            QVERIFY(boxes.shown.empty());
        }
        // Ends the pending append before the screen is destroyed.
        s.press(U::Gomb_Undo);
    }

    void newPlaceIsSaved() {
        Org org;
        wz::ui::ScriptedMessageBoxes boxes;
        Screen s(org);
        s.press(U::Gomb_New);
        s.leaveCode(QStringLiteral("2999"));
        QVERIFY(s.hasFocus(s.w->nameEdit()));
        wz::ui::test::typeText(s.w->nameEdit(), QStringLiteral("Új üzlet"));
        QTest::keyClick(s.w->nameEdit(), Qt::Key_Tab);
        wz::ui::test::typeText(s.w->antszEdit(), QStringLiteral("333333333"));
        s.press(U::Gomb_Save);
        QCOMPARE(s.w->buttons().state(), U::State::Browsing);
        QVERIFY(!s.w->codeEdit()->isEnabled());
        QCOMPARE(s.w->grid().tableModel().rowCount(), 3);
        QVERIFY(boxes.shown.empty());
        s.w.reset(); // the exclusive open ends with the screen
        QCOMPARE(org.committed(),
                 std::string("2000 Bolt 222222222;2500 Fiók 111111111;2999 Új üzlet 333333333;"));
    }

    void saveRechecksAnUncheckedCode() {
        // The duplicate must not slip through Save, whatever the cursor did.
        Org org;
        wz::ui::ScriptedMessageBoxes boxes;
        Screen s(org);
        s.press(U::Gomb_New);
        s.leaveCode(QStringLiteral("2999"));
        QVERIFY(s.hasFocus(s.w->nameEdit()));
        // A code changed after its leave check ran.
        s.w->codeEdit()->setText(QStringLiteral("2500"));
        // The focus is already on the name, so the changed code 2500 gets no leave check. Only the
        // check made by the save itself can raise the duplicate box.
        s.w->buttons().save();
        QApplication::processEvents();
        QCOMPARE(s.w->buttons().state(), U::State::Appending);
        QVERIFY(!boxes.shown.empty());
        // Looks at the last box only, so the number of boxes shown is left open.
        QCOMPARE(boxes.shown.back().text, std::string("Létező azonosító!"));
        s.press(U::Gomb_Undo);
        s.w.reset();
        QCOMPARE(org.committed(), std::string("2000 Bolt 222222222;2500 Fiók 111111111;"));
    }

    void emptyCodeAbandonsTheNewPlace() {
        Org org;
        wz::ui::ScriptedMessageBoxes boxes;
        Screen s(org);
        // Moves to the second place first. From 2000, a screen that merely jumped back to the top
        // after abandoning would pass as well.
        QTest::mouseClick(s.w->grid().viewport(), Qt::LeftButton, {},
                          s.w->grid().visualRect(s.w->grid().model()->index(1, 0)).center());
        QApplication::processEvents();
        QCOMPARE(s.w->codeEdit()->text(), QStringLiteral("2500"));
        s.press(U::Gomb_New);
        s.leaveCode(QString());
        QApplication::processEvents();
        QCOMPARE(s.w->buttons().state(), U::State::Browsing);
        QVERIFY(boxes.shown.empty());
        QVERIFY(!s.w->codeEdit()->isEnabled());
        // Back on the place that was current before New.
        QCOMPARE(s.w->codeEdit()->text(), QStringLiteral("2500"));
        QCOMPARE(s.w->grid().tableModel().rowCount(), 2);
        s.w.reset();
        QCOMPARE(org.committed(), std::string("2000 Bolt 222222222;2500 Fiók 111111111;"));
    }

    // Escape depends on the state: while appending it undoes the new place and the screen stays
    // open, while browsing it closes the screen.
    void escapeUndoesAnEditThenCloses() {
        Org org;
        wz::ui::ScriptedMessageBoxes boxes;
        Screen s(org);
        s.press(U::Gomb_New);
        QTest::keyClick(s.w->codeEdit(), Qt::Key_Escape);
        QApplication::processEvents();
        QCOMPARE(s.w->buttons().state(), U::State::Browsing);
        QVERIFY(s.w->isVisible());
        QCOMPARE(s.w->grid().tableModel().rowCount(), 2);
        wz::ui::test::activate(s.w.get());
        // Sent to the dialog itself, since the code field is disabled while browsing.
        QTest::keyClick(s.w.get(), Qt::Key_Escape);
        QApplication::processEvents();
        QVERIFY(!s.w->isVisible());
    }

    void modifyKeepsTheCode() {
        Org org;
        wz::ui::ScriptedMessageBoxes boxes;
        Screen s(org);
        s.press(U::Gomb_Modify);
        QCOMPARE(s.w->buttons().state(), U::State::Modifying);
        QVERIFY(!s.w->codeEdit()->isEnabled());
        QVERIFY(s.w->nameEdit()->isEnabled());
        // With the grid disabled no other place can be chosen while this one is being edited.
        QVERIFY(!s.w->grid().isEnabled());
        s.w->nameEdit()->clear();
        wz::ui::test::typeText(s.w->nameEdit(), QStringLiteral("Főbolt"));
        s.press(U::Gomb_Save);
        QCOMPARE(s.w->buttons().state(), U::State::Browsing);
        QVERIFY(s.w->grid().isEnabled());
        s.w.reset();
        QCOMPARE(org.committed(), std::string("2000 Főbolt 222222222;2500 Fiók 111111111;"));
    }

    // A save on a disk that has gone away: the record buttons' action fails under the screen's
    // catch, the screen closes and hands the store's error on; the table keeps what it held.
    void aSaveOnAVanishedDiskClosesTheScreenAndKeepsThePlaces() {
        Org org;
        wz::ui::ScriptedMessageBoxes boxes;
        // Read before the faults take effect, to compare with the table once they are lifted.
        const std::string before = org.committed();
        store::FaultPlan plan;
        plan.failWrite = 1;
        plan.sticky = true;
        store::FaultInjector faults(plan);
        bool caught = false;
        {
            // Set up before the screen so that its files are opened through the faulty file
            // system, and ended with the block so that the final read is not affected.
            store::ScopedFileSystem scoped(faults);
            Screen s(org);
            // Queued before run, which does not return until the screen closes; the steps execute
            // inside its event loop.
            QTimer::singleShot(0, s.w.get(), [&] {
                wz::ui::test::activate(s.w.get());
                s.press(U::Gomb_Modify);
                s.w->nameEdit()->clear();
                wz::ui::test::typeText(s.w->nameEdit(), QStringLiteral("Főbolt"));
                // Clicked directly, not through press, so no events are processed between the
                // failed save and the visibility check.
                s.b(U::Gomb_Save)->click();
                if (s.w->isVisible()) s.w->done(QDialog::Accepted); // not closed: fails below
            });
            try {
                s.w->run();
            } catch (const store::StoreError& e) {
                // A store error with another code leaves caught false, and the test fails.
                caught = e.code() == store::ErrorCode::Io;
            }
            QVERIFY(!s.w->isVisible());
            s.w.reset();
        }
        QVERIFY(caught);
        // Confirms that the injected fault was really hit, so the error did not come from
        // something else.
        QVERIFY(faults.counters().failed);
        QCOMPARE(org.committed(), before);
    }

    void tableIsHeldExclusively() {
        Org org;
        {
            Screen s(org);
            store::Session other;
            QVERIFY_THROWS_EXCEPTION(store::StoreError, other.open(org.places));
        }
        store::Session holder;
        // The other direction: one ordinary open elsewhere is enough to keep the screen from
        // opening.
        holder.open(org.places);
        store::Session session;
        session.searchPath().setDirectories({org.dir.path()});
        // The constructor throws, so the screen's destructor never runs; tables opened up to that
        // point have to be released without it.
        QVERIFY_THROWS_EXCEPTION(store::StoreError, PlacesScreen screen(session));
        // A refused opening leaves nothing open behind it.
        QVERIFY(!session.find("ceg"));
    }

    void menuNameOpensItAndExitReleasesTheTable() {
        Org org;
        store::Session session;
        session.searchPath().setDirectories({org.dir.path()});
        wz::core::RunState state;
        wz::ui::ScreenRegistry r;
        wz::masterdata::registerMasterDataScreens(r);
        const wz::ui::ScreenOpener* open = r.find("forghely");
        QVERIFY(open);
        QString shown;
        // The opener blocks while the dialog is up, so the closing step is queued beforehand. If
        // no modal dialog is found, shown stays empty and the title check fails.
        QTimer::singleShot(0, [&] {
            auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!w) return;
            shown = w->windowTitle();
            // Any other dialog is rejected, so the opener returns and the title check can report
            // it.
            auto* screen = dynamic_cast<PlacesScreen*>(w);
            if (screen)
                screen->buttons().button(U::Gomb_Cancel)->click();
            else
                w->reject();
        });
        wz::ui::ScreenContext context{nullptr, session, state};
        (*open)(context);
        QCOMPARE(shown, QStringLiteral("Forgalmazói helyek"));
        QVERIFY(!session.find("forghely"));
        store::Session other;
        // Needs no check after it: if the table were still held, the open would throw and fail the
        // test.
        other.open(org.places, store::openOptions("", "", true));
    }
};

// The test class is declared in a .cpp file, so its generated moc code has to be included below.
WZ_QTEST_MAIN(PlacesScreenTest)
#include "places_screen_test.moc"
