// The organisation choice over a real installation: the list and where it starts, the cursor
// kept in the first column, the switch by Enter or double click that ends the run (also from
// the registry under a menu, with the first-run screen of an organisation not set up), and the
// exit button that changes nothing.
#ifndef Q_MOC_RUN
#include "core/startup/failure.h"
#include "core/store/session.h"
#include "core/store/store_error.h"
#endif
#include "core/ui/field_formats.h"
#include "core/ui/menu.h"
#include "core/ui/screen_registry.h"
#include "masterdata/screens/first_run_screen.h"
#include "masterdata/screens/organisation_choice_screen.h"
#include "masterdata/screens/register_organisation.h"
#include "org_installation.h"
#include "qt_test_main.h"
#include "support/scripted_message_boxes.h"
#include "ui_test_support.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>

using wz::masterdata::OrganisationChoiceScreen;
using wz::masterdata::test::OrgInstallation;
using wz::masterdata::test::RecordingMainWindow;
using wz::ui::ShownBox;
using wz::ui::test::whenModal;
namespace store = wz::store;

namespace {

// As a user double clicks a cell: the view wants the press of the first click first.
void doubleClick(QTableWidget* list, int row, int column) {
    // visualItemRect answers in viewport coordinates, so the mouse events go to the viewport and
    // not to the table widget itself.
    const QPoint at = list->visualItemRect(list->item(row, column)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    QApplication::processEvents();
}

// Tests compare the whole list of shown boxes with this one, so a second box or a different text
// fails as well.
const ShownBox kRestart{"warning", "A program most kilép.", "Indítsa újra!"};

// The window and the counter are declared before the screen, which refers to both, so the screen
// is destroyed first.
struct Screen {
    RecordingMainWindow window;
    int firstRuns = 0;
    std::unique_ptr<OrganisationChoiceScreen> w;
    explicit Screen(OrgInstallation& inst) {
        // Stands in for opening the first-run screen: it just counts the calls. It captures
        // `this`, so the object must outlive the screen.
        w = std::make_unique<OrganisationChoiceScreen>(inst.session, inst.state, window,
                                                       [this] { ++firstRuns; });
        wz::ui::test::activate(w.get());
    }
    QTableWidget* list() { return w->list(); }
    QString cell(int row, int column) { return list()->item(row, column)->text(); }
};

// Opens the table in a session of its own, so the tags are those found in the files and not
// something the screen's session remembers.
std::vector<std::string> forgTags(OrgInstallation& inst, const char* org) {
    store::Session s;
    return s.open(inst.org(org) + "/forg.dbf").tagNames();
}

} // namespace

class OrganisationChoiceTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs the slot of the same name without _data once per row; column names and types
    // must match its QFETCH lines. An active code missing from the list, or an empty one, falls
    // back to the first row.
    void listStartsOnTheActiveOrganisation_data() {
        QTest::addColumn<QString>("aktdir");
        QTest::addColumn<int>("row");
        QTest::newRow("second is active") << "D222222" << 1;
        QTest::newRow("first is active") << "D123456" << 0;
        QTest::newRow("code nobody has") << "D999999" << 0;
        QTest::newRow("empty") << "" << 0;
    }
    void listStartsOnTheActiveOrganisation() {
        QFETCH(QString, aktdir);
        QFETCH(int, row);
        // The temporary string lives until the constructor has returned, which is enough because
        // the constructor copies the text.
        OrgInstallation inst(aktdir.toStdString().c_str());
        Screen s(inst);
        QCOMPARE(s.w->windowTitle(), QStringLiteral("Elszámolási kódok kiválasztása"));
        QCOMPARE(s.list()->rowCount(), 2);
        QStringList captions;
        for (int c = 0; c < 3; ++c) captions << s.list()->horizontalHeaderItem(c)->text();
        QCOMPARE(captions, (QStringList{QStringLiteral("Forgalmazó"), QStringLiteral("Város"),
                                        QStringLiteral("TB kód")}));
        QCOMPARE(s.cell(1, 0), QStringLiteral("Második Bt."));
        QCOMPARE(s.cell(1, 1), QStringLiteral("Pécs"));
        QCOMPARE(s.cell(1, 2), QStringLiteral("222222")); // decoded
        // With editing off, Enter and double click do not open a cell editor and can serve as the
        // choice.
        QCOMPARE(s.list()->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(s.list()->currentRow(), row);
        QCOMPARE(s.list()->currentColumn(), 0);
        QVERIFY(s.w->exitButton()->text().isEmpty());
    }

    void onlyTheFirstColumnTakesTheCursor() {
        OrgInstallation inst;
        wz::ui::ScriptedMessageBoxes boxes;
        Screen s(inst);
        // Moving the cursor by code is corrected too: from (1, 2) the row is kept and the column
        // goes back to 0.
        s.list()->setCurrentCell(1, 2);
        QCOMPARE(s.list()->currentColumn(), 0);
        QCOMPARE(s.list()->currentRow(), 1);
        QTest::keyClick(s.list(), Qt::Key_Right);
        QCOMPARE(s.list()->currentColumn(), 0);
        // A double click elsewhere than the first column chooses nothing.
        int doubleClicks = 0;
        // Counting the signal proves that the click reached the cell; otherwise a click that
        // missed would also look like one that chose nothing.
        QObject::connect(s.list(), &QTableWidget::cellDoubleClicked, [&] { ++doubleClicks; });
        doubleClick(s.list(), 1, 1);
        QCOMPARE(doubleClicks, 1);
        QVERIFY(!s.w->ended());
        QVERIFY(boxes.shown.empty());
        QCOMPARE(inst.aktdir(), std::string("D123456"));
    }

    // Choosing the organisation that is already active is no special case: it ends the run in the
    // same way and leaves `aktdir` at D123456.
    void choosingSwitchesAndEndsTheRun_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("byEnter");
        QTest::addColumn<QString>("aktdir");
        QTest::newRow("other by Enter") << 1 << true << "D222222";
        QTest::newRow("other by double click") << 1 << false << "D222222";
        QTest::newRow("the active one again") << 0 << true << "D123456";
    }
    void choosingSwitchesAndEndsTheRun() {
        QFETCH(int, row);
        QFETCH(bool, byEnter);
        QFETCH(QString, aktdir);
        OrgInstallation inst;
        const std::string chosen = aktdir.toStdString();
        // Tags missing, as after a crash: the switch builds all four.
        std::filesystem::remove(inst.org(chosen.c_str()) + "/forg.cdx");
        wz::ui::ScriptedMessageBoxes boxes;
        Screen s(inst);
        s.list()->setCurrentCell(row, 0);
        if (byEnter) {
            QTest::keyClick(s.list(), Qt::Key_Return);
        } else {
            doubleClick(s.list(), row, 0);
        }
        QApplication::processEvents();
        QVERIFY(s.w->ended());
        QVERIFY(!s.w->failure());
        QVERIFY(!s.w->isVisible());
        // Read through a fresh session, so the new code must already be stored in the root table
        // and not just held by the screen's session.
        QCOMPARE(inst.aktdir(), chosen);
        QCOMPARE(forgTags(inst, chosen.c_str()),
                 (std::vector<std::string>{"sorszam", "datum", "orvos", "taj"}));
        QCOMPARE(boxes.shown, std::vector<ShownBox>{kRestart});
        QCOMPARE(s.window.captions.size(), size_t(1));
        // The caption carries the code without its leading D: for D222222 it ends in " ( TB kód -
        // 222222 )".
        QVERIFY(s.window.captions.front().ends_with(" ( TB kód - " + chosen.substr(1) + " )"));
        QCOMPARE(s.window.restored, 1); // the end of the run
        // Both organisations have `tbzar` filled by the fixture, so neither needs the first-run
        // screen; the menu test below empties it to get there.
        QCOMPARE(s.firstRuns, 0);
        // The screen object still exists here, so the switch itself must have closed every table
        // of the shared session.
        QVERIFY(inst.session.aliases().empty());
    }

    void exitButtonChangesNothing() {
        OrgInstallation inst;
        wz::ui::ScriptedMessageBoxes boxes;
        Screen s(inst);
        // The cursor is moved off the active organisation first; an exit that took over the
        // selection would then show up as D222222.
        s.list()->setCurrentCell(1, 0);
        s.w->exitButton()->click();
        QApplication::processEvents();
        QVERIFY(!s.w->isVisible());
        QVERIFY(!s.w->ended());
        QCOMPARE(inst.aktdir(), std::string("D123456"));
        QVERIFY(boxes.shown.empty());
        QVERIFY(s.window.captions.empty());
        QCOMPARE(s.window.restored, 0);
        QCOMPARE(inst.state.maktualis, std::string("D123456"));
        // The screen is destroyed before the check, so tables it holds for its lifetime do not
        // count; afterwards the shared session must have none open.
        s.w.reset();
        QVERIFY(inst.session.aliases().empty());
    }

    // The failure arises while the modal screen handles the key. It must not be lost there: the
    // screen closes, and the registry's call then throws it to its caller.
    void aSwitchThatFailsReachesTheCallerAfterTheScreen() {
        OrgInstallation inst;
        // Another workstation has the chosen organisation's record open.
        store::Session other;
        // `other` lives to the end of the test, so the record's table is still open when the
        // switch needs it and fails with InUse.
        other.open(inst.org("D222222") + "/ceg.dbf");
        wz::ui::ScreenRegistry registry;
        wz::masterdata::registerOrganisationScreens(registry);
        wz::ui::ScriptedMessageBoxes boxes;
        bool closed = false;
        // Set up before the registry is called, because that call returns only once the modal
        // screen has closed.
        whenModal<OrganisationChoiceScreen>([&](OrganisationChoiceScreen* choice) {
            choice->list()->setCurrentCell(1, 0);
            QTest::keyClick(choice->list(), Qt::Key_Return);
            // Noted before the fallback below, so hiding a screen that stayed open cannot pass for
            // one that closed by itself. The fallback keeps the test from waiting forever.
            closed = !choice->isVisible();
            if (choice->isVisible()) choice->hide();
        });
        wz::ui::ScreenContext context{nullptr, inst.session, inst.state};
        bool thrown = false;
        try {
            (*registry.find("elszkod"))(context);
        } catch (const wz::core::Failure& f) {
            // Another failure number or routine name leaves this false, so the test fails on a
            // wrong error as it does on none.
            thrown =
                f.report().number == wz::core::kStoreFailureBase + int(store::ErrorCode::InUse) &&
                f.report().routine == "elszkod";
        }
        QVERIFY(closed);
        QVERIFY(thrown);
        // The root table already points at the new organisation; no restart box was shown.
        QCOMPARE(inst.aktdir(), std::string("D222222"));
        QVERIFY(boxes.shown.empty());
    }

    void fromTheMenuANewOrganisationIsSetUpAndTheMenuCloses() {
        OrgInstallation inst;
        // An empty `tbzar` is what makes the switch treat this organisation as not yet set up.
        inst.set("tbzar", store::Value(store::Date()), "D222222");
        wz::ui::ScreenRegistry registry;
        wz::masterdata::registerOrganisationScreens(registry);
        QVERIFY(registry.has("ceg"));
        QVERIFY(registry.has("beallit"));
        // Declared before the menu, which keeps a pointer to it, so the window outlives the menu.
        RecordingMainWindow window;
        wz::ui::Menu menu(inst.session, inst.state, registry, &window);
        menu.finishOpening();
        menu.show();
        wz::ui::ScriptedMessageBoxes boxes;

        bool sawFirstRun = false;
        // The two screens are nested: Enter in the choice opens the first-run screen, and keyClick
        // does not return until that one closes. The inner handler is therefore set up before the
        // key is sent.
        whenModal<OrganisationChoiceScreen>([&](OrganisationChoiceScreen* choice) {
            whenModal<wz::masterdata::FirstRunScreen>([&](wz::masterdata::FirstRunScreen* first) {
                sawFirstRun = true;
                // Opened in the new organisation: its record, its code.
                QCOMPARE(first->fields().tbkod->text(), QStringLiteral("222222"));
                wz::ui::test::activate(first);
                // The closing date typed here is the one read back from the D222222 record at the
                // end, which shows that OK stored it in the new organisation.
                wz::ui::test::retype(first->fields().tbzar, QStringLiteral("20241231"));
                first->okButton()->click();
                // A refusal must fail the test, not leave it waiting in the screen.
                if (first->isVisible()) first->hide();
            });
            choice->list()->setCurrentCell(1, 0);
            QTest::keyClick(choice->list(), Qt::Key_Return);
            if (choice->isVisible()) choice->hide();
        });
        // Unlike in the failure test, the context names the menu as parent, so the end of the run
        // has a menu to close.
        wz::ui::ScreenContext context{&menu, inst.session, inst.state};
        (*registry.find("elszkod"))(context);

        QVERIFY(sawFirstRun);
        QVERIFY(!menu.isVisible()); // closed: the run has ended
        // Exactly one restore and one caption: passing through the first-run screen must not end
        // the run or set the caption a second time.
        QCOMPARE(window.restored, 1);
        QCOMPARE(window.captions.size(), size_t(1));
        QCOMPARE(boxes.shown, std::vector<ShownBox>{kRestart});
        QCOMPARE(inst.aktdir(), std::string("D222222"));
        QVERIFY(inst.tbzar("D222222") == store::Date(20241231));
        QVERIFY(inst.session.aliases().empty());
    }
};

WZ_QTEST_MAIN(OrganisationChoiceTest)
#include "organisation_choice_test.moc"
