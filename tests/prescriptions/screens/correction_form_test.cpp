// The withdrawal form over a small organisation: the copy under the next number for a
// withdrawal and for another correction, the button's conditions, the settlement date check,
// the correction type picker and the menu's entry.
#ifndef Q_MOC_RUN
#include "core/rules/run_state.h"
#include "core/store/session.h"
#include "core/store/store_error.h"
#include "prescriptions/forg_fixture.h"
#endif
#include "core/ui/screen_registry.h"
#include "core/ui/table_grid.h"
#include "prescriptions/screens/correction_form.h"
#include "prescriptions/screens/correction_type_dialog.h"
#include "prescriptions/screens/prescription_browser.h"
#include "prescriptions/screens/register_correction.h"
#include "qt_test_main.h"
#include "support/scripted_message_boxes.h"
#include "ui_test_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <functional>

using wz::prescriptions::CorrectionForm;
using wz::prescriptions::CorrectionTypeDialog;
namespace store = wz::store;
namespace rx = wz::prescriptions;

namespace {

// Column of the browser's grid that shows the prescription number. highlight() searches it, so the
// value has to follow the grid's column order.
constexpr int kSorszamColumn = 4;

// Three prescriptions and six correction types, on disk before a form opens. Number 12 is a repair
// of two lines, 30 is already a correction, and 40 is a plain one with the highest number, so the
// next copy gets 41. Members are built in order of declaration: data asks fx for its path, so fx
// has to come first.
struct Installation {
    rx::test::ForgFixture fx;
    std::string data = fx.build.data();
    store::Session session;
    Installation() {
        fx.build.tables(fx.org, {"ceg"});
        // tbzar closes February 2024. The open period starts the day after, and the form offers
        // that day, 2024.03.01, as its settlement date.
        fx.build.append(fx.org, "ceg",
                        {{"gyfnev", store::Value(std::string("Első Kft."))},
                         {"tbzar", store::Value(store::Date(2024, 2, 29))}});
        fx.build.tables(data, {"korrtip"});
        wz::core::TableFiller k = fx.build.rows(data, "korrtip");
        // J4, L4, L5 and M4 are what the narrowed picker lists are drawn from; 44 and K5 appear
        // just in the full list. L4 fills both explanation columns and L5 neither, which lets one
        // test see a joined explanation and an empty one.
        for (auto [kod, szoveg, m1, m2] :
             {std::array<const char*, 4>{"44", "Visszavonás", "A vény visszavonása", "teljes"},
              std::array<const char*, 4>{"K5", "Mennyiség javítása", "Mennyiség", ""},
              std::array<const char*, 4>{"J4", "Javítás anyag visszavonása", "", ""},
              std::array<const char*, 4>{"L4", "Javítás munkadíj visszavonása", "Munkadíj", "Ő"},
              std::array<const char*, 4>{"L5", "Munkadíj javítása", "", ""},
              std::array<const char*, 4>{"M4", "Karbantartás munkadíj", "", ""}})
            k.row().set("kod", kod).set("szoveg", szoveg).set("magyar1", m1).set("magyar2", m2);
        k.finish();
        // The J on number 12 marks a repair, with an A line for material and a D line for labour;
        // the picker narrows by that pair. Number 30 has the correction flag set, so it can't be a
        // source.
        fx.add({{12,
                 20240110,
                 "111222333",
                 "1234567890123",
                 3,
                 "0001",
                 false,
                 "J",
                 {{"111111111", "Kerekesszék javítás", 1, 10000, 9000, 1000, "A"},
                  {"222222222", "Javítás munkadíj", 1, 2000, 1800, 200, "D"}}},
                {30,
                 20240112,
                 "444555666",
                 "2234567890123",
                 1,
                 "0001",
                 true,
                 "",
                 {{"333333333", "Bot", -1, -100, -90, -10}}},
                {40,
                 20240115,
                 "777888999",
                 "9934567890123",
                 1,
                 "0001",
                 false,
                 "",
                 {{"333333333", "Bot", 1, 100, 90, 10}}}});
        // Lets a table be opened by its bare name, as the picker tests do with korrtip.
        session.searchPath().setDirectories({fx.org, data});
    }
};

// Makes the row of a prescription number current in the form's grid. The cell text is trimmed
// because numbers are stored right-aligned in six characters, "    12" for 12.
void highlight(CorrectionForm& f, const char* sorszam) {
    auto& grid = f.browser().grid();
    auto& m = grid.tableModel();
    for (int r = 0; r < m.rowCount(); ++r)
        if (m.data(m.index(r, kSorszamColumn)).toString().trimmed() == QLatin1String(sorszam)) {
            grid.setCurrentIndex(m.index(r, kSorszamColumn));
            // The form reacts to the new row here, so its button state is up to date when the
            // caller checks it.
            QApplication::processEvents();
            return;
        }
    // Reached when no row has the number. QFAIL records the failure and returns from this helper,
    // by default not from the test that called it.
    QFAIL(sorszam);
}

// Runs the screen as its opener does, with `act` done once it is shown: the failure that
// reached the opener, "" when none did.
template <class S> std::string failureReachingTheOpener(S& screen, std::function<void()> act) {
    // Queued before run() because run() blocks in the screen's event loop; the zero timer fires
    // once that loop turns. Capturing by reference works since this function is still waiting
    // inside run() at that moment.
    QTimer::singleShot(0, [&] { act(); });
    try {
        screen.run();
    } catch (const wz::store::StoreError& e) {
        return e.what();
    }
    return {};
}

// Matches what the onShown hook of the message boxes needs, so a store error can arise in the
// middle of the form's own work. The last test searches the caught message for this text.
void throwStoreError() {
    throw wz::store::StoreError(wz::store::ErrorCode::Io, "forg.dbf", "a lemez megtelt");
}

} // namespace

class CorrectionFormTest : public QObject {
    Q_OBJECT

private slots:
    // Both codes go through the same copy. They differ in the question asked and in whether the
    // hint about editing the copy becomes visible.
    void copiesUnderTheNextNumber_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("question");
        QTest::addColumn<bool>("info");
        QTest::newRow("withdrawal")
            << QStringLiteral("44") << QStringLiteral("Biztosan visszavonja?") << false;
        QTest::newRow("correction")
            << QStringLiteral("K5") << QStringLiteral("Biztosan korrekciózza?") << true;
    }
    void copiesUnderTheNextNumber() {
        QFETCH(QString, code);
        QFETCH(QString, question);
        QFETCH(bool, info);
        // Installation and boxes are declared before the form, so they are destroyed after it and
        // the form doesn't outlive the session it works on.
        Installation in;
        wz::ui::ScriptedMessageBoxes boxes;
        boxes.answers = {true};
        CorrectionForm f(in.session, store::Date(2024, 3, 10));
        wz::ui::test::activate(&f);
        QCOMPARE(f.windowTitle(), QStringLiteral("Vény korrekciója"));
        QCOMPARE(f.dateEdit()->text(), QStringLiteral("2024.03.01"));
        highlight(f, "12");
        // A highlighted source is not enough while the code is empty.
        QVERIFY(!f.withdrawButton()->isEnabled());
        wz::ui::test::typeOver(f.codeEdit(), code);
        QVERIFY(f.withdrawButton()->isEnabled());
        // This day lies in the open period, so the date check stays silent and the question below
        // is the one box shown.
        wz::ui::test::retype(f.dateEdit(), QStringLiteral("2024.03.05"));
        f.withdrawButton()->click();
        QApplication::processEvents();

        QCOMPARE(boxes.shown.size(), size_t(1));
        QCOMPARE(boxes.shown[0], (wz::ui::ShownBox{"question", "", question.toStdString()}));
        // The highest number on file is 40, so the copy gets 40 + 1.
        QCOMPARE(f.numberLabel()->text(), QStringLiteral("41"));
        QCOMPARE(f.infoLabel()->isVisible(), info);
        // Compared for the withdrawal too: a hidden label still returns its text.
        QCOMPARE(f.infoLabel()->text(),
                 QStringLiteral("A fenti sorszámon felvett korrekciós tétel adatait a korrekció "
                                "típusnak megfelelően módosíthatja a \"Vények rögzítése\" "
                                "menüpontban."));
        // The source stays highlighted; the copy is in the grid with its code.
        store::Table& forg = in.session.table("forg");
        // Read from the form's own table, whose current record must still be the source after the
        // copy was added.
        QCOMPARE(forg.text("sorszam"), std::string("    12"));
        QCOMPARE(f.browser().grid().model()->rowCount(), 4);

        // A separate session opens the files anew, so the checks see what was stored and not the
        // record the form has at hand.
        store::Session other;
        store::Table& copy = other.open(in.fx.forgPath(), store::openOptions("", "sorszam"));
        // The key has to be padded to the full six characters, as the field stores it.
        QVERIFY(copy.seek("    41"));
        QVERIFY(copy.logical("korr"));
        QCOMPARE(copy.date("datum"), store::Date(2024, 3, 5));
        QCOMPARE(copy.trimmed("taj"), std::string("111222333"));
        QCOMPARE(copy.trimmed("javitas"), std::string("J"));
        store::Table& lines = other.open(in.fx.forgtetPath(), store::openOptions("", "sorszam"));
        int count = 0;
        // In sorszam order the lines of one prescription stand together: seek finds the first, and
        // the walk ends at the next number or at the end of the file.
        for (lines.seek("    41"); !lines.eof() && lines.text("sorszam") == "    41";
             lines.skip()) {
            QCOMPARE(QString::fromStdString(lines.trimmed("korr")), code);
            ++count;
        }
        // Both lines of number 12 were copied, material and labour; a seek that found nothing
        // would leave 0 here.
        QCOMPARE(count, 2);

        // A correction prescription is never copied again.
        highlight(f, "41");
        // Column 10 of the grid shows the correction code, read here from the row highlight() has
        // just made current.
        QCOMPARE(f.browser()
                     .grid()
                     .tableModel()
                     .data(f.browser().grid().tableModel().index(
                         f.browser().grid().currentIndex().row(), 10))
                     .toString(),
                 code);
        QVERIFY(!f.withdrawButton()->isEnabled());
    }

    // Changes one condition at a time. The button must follow both the row and the code, whichever
    // changes last.
    void buttonNeedsASourceAndACode() {
        Installation in;
        CorrectionForm f(in.session, store::Date(2024, 3, 10));
        wz::ui::test::activate(&f);
        highlight(f, "40");
        QVERIFY(!f.withdrawButton()->isEnabled());
        wz::ui::test::typeOver(f.codeEdit(), QStringLiteral("44"));
        QVERIFY(f.withdrawButton()->isEnabled());
        // The code is still typed, but 30 is itself a correction, so the button goes off.
        highlight(f, "30");
        QVERIFY(!f.withdrawButton()->isEnabled());
        // Back on a valid source the button returns without retyping, so moving through the grid
        // must leave the code alone.
        highlight(f, "40");
        QVERIFY(f.withdrawButton()->isEnabled());
        wz::ui::test::typeOver(f.codeEdit(), QString());
        QVERIFY(!f.withdrawButton()->isEnabled());
    }

    // A date in the closed period warns but does not block the copy; No adds nothing.
    void closedPeriodWarnsAndNoAddsNothing() {
        Installation in;
        wz::ui::ScriptedMessageBoxes boxes;
        CorrectionForm f(in.session, store::Date(2024, 3, 10));
        wz::ui::test::activate(&f);
        highlight(f, "40");
        wz::ui::test::typeOver(f.codeEdit(), QStringLiteral("44"));
        // Leaving the date field triggers the check: 10 February is before 1 March, the first day
        // after tbzar.
        wz::ui::test::retype(f.dateEdit(), QStringLiteral("2024.02.10"));
        QCOMPARE(boxes.shown.size(), size_t(1));
        QCOMPARE(boxes.shown[0],
                 (wz::ui::ShownBox{"warning", "Hiba",
                                   "Hibás elszámolás dátum !\nElszámolási időszak kezdete "
                                   ":2024.03.01"}));
        // The warned date is kept as typed, and the focus moves on to the grid instead of being
        // held in the field.
        QCOMPARE(f.dateEdit()->text(), QStringLiteral("2024.02.10"));
        QVERIFY(f.browser().grid().hasFocus());
        QVERIFY(f.withdrawButton()->isEnabled());

        // The question is answered No: no number is shown and the table keeps its three
        // prescriptions.
        boxes.answers = {false};
        f.withdrawButton()->click();
        QCOMPARE(f.numberLabel()->text(), QString());
        QCOMPARE(in.session.table("forg").visibleCount(), 3u);

        // The refused attempt used up no number, so the same click answered Yes still gets 41, and
        // the copy is stored with the closed-period date.
        boxes.answers = {true};
        f.withdrawButton()->click();
        QCOMPARE(f.numberLabel()->text(), QStringLiteral("41"));
        store::Session other;
        store::Table& copy = other.open(in.fx.forgPath(), store::openOptions("", "sorszam"));
        QVERIFY(copy.seek("    41"));
        QCOMPARE(copy.date("datum"), store::Date(2024, 2, 10));
    }

    // The picker's argument is two characters: the repair mark of the prescription, then the type
    // of the current line. JD leaves the L codes, JA the J code and KD the M code; with a blank
    // mark the whole table is listed, in the order it was filled.
    void pickerNarrowsByPrescriptionAndLine_data() {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("repair labour")
            << QStringLiteral("JD") << QStringList{QStringLiteral("L4"), QStringLiteral("L5")};
        QTest::newRow("repair material")
            << QStringLiteral("JA") << QStringList{QStringLiteral("J4")};
        QTest::newRow("maintenance labour")
            << QStringLiteral("KD") << QStringList{QStringLiteral("M4")};
        QTest::newRow("neither") << QStringLiteral(" D")
                                 << QStringList{QStringLiteral("44"), QStringLiteral("K5"),
                                                QStringLiteral("J4"), QStringLiteral("L4"),
                                                QStringLiteral("L5"), QStringLiteral("M4")};
    }
    void pickerNarrowsByPrescriptionAndLine() {
        QFETCH(QString, current);
        QFETCH(QStringList, codes);
        Installation in;
        store::Table& korrtip = in.session.open("korrtip");
        CorrectionTypeDialog d(korrtip, current.toStdString());
        QStringList shown;
        // The code stands in the second column of the list.
        for (int r = 0; r < d.list()->rowCount(); ++r) shown << d.list()->item(r, 1)->text();
        QCOMPARE(shown, codes);
        // The first row is selected from the start, so Enter can accept it without any movement.
        QCOMPARE(d.list()->currentRow(), 0);
        QVERIFY(d.windowFlags() & Qt::FramelessWindowHint);
    }

    void pickerExplainsAndReturnsTheChoice() {
        Installation in;
        store::Table& korrtip = in.session.open("korrtip");
        CorrectionTypeDialog d(korrtip, "JD");
        wz::ui::test::activate(&d);
        // The two explanation columns of L4, joined by a line break. Ő is not in Latin-1, so the
        // comparison also shows that the letter survives storage.
        QCOMPARE(d.explanation()->text(), QStringLiteral("Munkadíj\nŐ"));
        // L5 has both explanation columns empty, so the explanation of the row before must
        // disappear.
        QTest::keyClick(d.list(), Qt::Key_Down);
        QCOMPARE(d.explanation()->text(), QString());
        QTest::keyClick(d.list(), Qt::Key_Return);
        QCOMPARE(QString::fromStdString(d.chosen()), QStringLiteral("L5"));
        QVERIFY(!d.isVisible());
    }

    // The form's button opens the picker for the highlighted repair's current line; leaving
    // it without a choice warns.
    void chooseButtonFillsTheCode() {
        Installation in;
        wz::ui::ScriptedMessageBoxes boxes;
        CorrectionForm f(in.session, store::Date(2024, 3, 10));
        wz::ui::test::activate(&f);
        highlight(f, "12");
        // Row 1 of number 12 is its D line, so the picker should open as for JD.
        f.browser().lines()->setCurrentCell(1, 0); // the labour line
        QStringList listed;
        // Registered before the click, because the click doesn't return until the modal picker
        // closes. The handler reads the list and accepts the first row.
        wz::ui::test::whenModal<CorrectionTypeDialog>([&](CorrectionTypeDialog* d) {
            for (int r = 0; r < d->list()->rowCount(); ++r) listed << d->list()->item(r, 1)->text();
            QTest::keyClick(d->list(), Qt::Key_Return);
        });
        f.chooseButton()->click();
        QCOMPARE(listed, (QStringList{QStringLiteral("L4"), QStringLiteral("L5")}));
        QCOMPARE(f.codeEdit()->text(), QStringLiteral("L4"));
        QVERIFY(boxes.shown.empty());

        // Escape leaves the picker without a choice: one warning follows, and the code chosen
        // earlier stays in the field.
        wz::ui::test::whenModal<CorrectionTypeDialog>(
            [](CorrectionTypeDialog* d) { QTest::keyClick(d->list(), Qt::Key_Escape); });
        f.chooseButton()->click();
        QCOMPARE(boxes.shown.size(), size_t(1));
        QCOMPARE(boxes.shown[0],
                 (wz::ui::ShownBox{"warning", "Hiba", "korrekció választás kötelező!"}));
        QCOMPARE(f.codeEdit()->text(), QStringLiteral("L4"));
    }

    void theMenuOpensItAndItClosesItsTables() {
        Installation in;
        wz::core::RunState state;
        wz::ui::ScreenRegistry registry;
        rx::registerCorrectionScreens(registry);
        const wz::ui::ScreenOpener* open = registry.find("venyvissza");
        QVERIFY(open);
        QString shown;
        // Also set up in advance, since the opener runs the form modally. Escape on the grid is
        // what lets the opener return.
        wz::ui::test::whenModal<CorrectionForm>([&](CorrectionForm* f) {
            shown = f->windowTitle();
            QTest::keyClick(&f->browser().grid(), Qt::Key_Escape);
        });
        wz::ui::ScreenContext context{nullptr, in.session, state};
        (*open)(context);
        QCOMPARE(shown, QStringLiteral("Vény korrekciója"));
        // Tables the form opened must be closed again by now, or their aliases would still be
        // listed in the shared session.
        QVERIFY(in.session.aliases().empty());
    }

    // Right after opening, a click into the search box keeps the cursor there; what is typed
    // over the grid goes into the search too, so Enter finds that number instead of closing
    // the form on whatever row the grid's own type-ahead reached.
    void theSearchBoxTakesTheFirstClickAndWhatIsTyped() {
        Installation in;
        wz::ui::ScriptedMessageBoxes boxes;
        CorrectionForm f(in.session, store::Date(2024, 3, 10));
        wz::ui::test::activate(&f);
        // Puts the focus elsewhere first, so that the click really has to bring it into the search
        // box.
        f.dateEdit()->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        QLineEdit* search = f.browser().searchBox();
        QTest::mouseClick(search, Qt::LeftButton);
        QApplication::processEvents();
        QCOMPARE(QApplication::focusWidget(), search);
        wz::ui::test::typeText(search, QStringLiteral("40"));
        QTest::keyClick(search, Qt::Key_Return);
        QApplication::processEvents();
        // Enter has to search here; a form that took the key for itself would be gone.
        QVERIFY(f.isVisible());
        QCOMPARE(QString::fromStdString(in.session.table("forg").text("sorszam")).trimmed(),
                 QStringLiteral("40"));

        f.browser().focusGrid();
        QApplication::processEvents();
        // The focus is asked for again at each key: "1" goes to the grid, which hands it to the
        // search box along with the focus, and "2" is then typed there. The result is "12" and not
        // "4012", so the first key replaces the earlier search.
        for (const char* key : {"1", "2"}) // each key to where the cursor stands then
            wz::ui::test::typeText(QApplication::focusWidget(), QString::fromLatin1(key));
        QCOMPARE(QApplication::focusWidget(), search);
        QCOMPARE(search->text(), QStringLiteral("12"));
        QTest::keyClick(search, Qt::Key_Return);
        QApplication::processEvents();
        QVERIFY(f.isVisible());
        QCOMPARE(QString::fromStdString(in.session.table("forg").text("sorszam")).trimmed(),
                 QStringLiteral("12"));
        QCOMPARE(boxes.shown, std::vector<wz::ui::ShownBox>{});
    }

    // A store failure while the copy is made closes the form and reaches its opener.
    void aStoreErrorInTheCopyReachesTheOpener() {
        Installation in;
        wz::ui::ScriptedMessageBoxes boxes;
        // The confirmation question is the first box of this run, so the error is thrown while the
        // button's click is still being handled.
        boxes.onShown = [](const wz::ui::ShownBox&) { throwStoreError(); };
        CorrectionForm f(in.session, store::Date(2024, 3, 10));
        const std::string failure = failureReachingTheOpener(f, [&] {
            highlight(f, "12");
            wz::ui::test::typeOver(f.codeEdit(), QStringLiteral("44"));
            f.withdrawButton()->click();
        });
        // The message must come out of run() itself; an empty string would mean that the form had
        // closed normally or swallowed the error.
        QVERIFY(failure.find("a lemez megtelt") != std::string::npos);
        QVERIFY(!f.isVisible());
    }
};

// The Q_OBJECT class is defined in this .cpp, so the moc file has to be included after it.
WZ_QTEST_MAIN(CorrectionFormTest)
#include "correction_form_test.moc"
