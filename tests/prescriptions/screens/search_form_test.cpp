// The search form over a few prescriptions: each search key, no match, the corrections-only
// list, choosing, re-recording and leaving, with the order of `forg` put back.
#ifndef Q_MOC_RUN
#include "core/rules/run_state.h"
#include "core/store/session.h"
#include "core/store/store_error.h"
#include "prescriptions/forg_fixture.h"
#endif
#include "core/ui/table_grid.h"
#include "prescriptions/screens/prescription_browser.h"
#include "prescriptions/screens/search_form.h"
#include "qt_test_main.h"
#include "support/scripted_message_boxes.h"
#include "ui_test_support.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <functional>

using wz::prescriptions::SearchForm;
namespace store = wz::store;
namespace rx = wz::prescriptions;

namespace {

// These are grid column indexes, passed to the model, to sortByColumn and to cell(). Columns to
// the right of Sorszam have no name here, so the tests write 7 and 10 as plain numbers.
enum Column { Taj = 0, Jog = 1, Datum = 2, Orvos = 3, Sorszam = 4 };

// `fx` is declared before `session`, so the session is destroyed first and never outlives the
// fixture whose directory it searches.
struct Installation {
    rx::test::ForgFixture fx;
    store::Session session;
    Installation() {
        // The numbers go in as 12, 15, 16, 9, so a list in number order shows that the form sorts.
        // Number 9 has the latest date and no lines. 15 and 16 share a date, and their TAJ and
        // identifier differ in the last digit alone. 16 is the one with the correction flag set
        // and negative amounts. Changing a value here shifts the rows and search results expected
        // below.
        fx.add({{12,
                 20240110,
                 "111222333",
                 "1234567890123",
                 3,
                 "0001",
                 false,
                 "",
                 {{"111111111", "Kerekesszék", 1, 10000, 9000, 1000},
                  {"222222222", "Párna", 2, 2000, 1800, 200}}},
                {15,
                 20240112,
                 "444555666",
                 "2234567890123",
                 1,
                 "0001",
                 false,
                 "",
                 {{"333333333", "Bot", 1, 100, 90, 10}}},
                {16,
                 20240112,
                 "444555667",
                 "2234567890124",
                 0,
                 "0001",
                 true,
                 "",
                 {{"333333333", "Bot", -1, -100, -90, -10}}},
                {9, 20240115, "777888999", "9934567890123", 1, "0001", false, "", {}}});
        // With the directory on the search path the form can open `forg` by name, as most of the
        // tests leave it to do.
        session.searchPath().setDirectories({fx.org});
    }
};

QString cell(SearchForm& f, int row, int column) {
    auto& m = f.browser().grid().tableModel();
    return m.data(m.index(row, column)).toString();
}

// Runs the screen as its opener does, with `act` done once it is shown: the failure that
// reached the opener, "" when none did.
template <class S> std::string failureReachingTheOpener(S& screen, std::function<void()> act) {
    // The timer has to be set before run(), which does not return until the screen has closed. The
    // zero delay makes `act` run on the first turn of that event loop. `act` is a parameter of
    // this function, so the reference stays valid for as long as the screen runs.
    QTimer::singleShot(0, [&] { act(); });
    try {
        screen.run();
    } catch (const wz::store::StoreError& e) {
        return e.what();
    }
    return {};
}

void throwStoreError() {
    throw wz::store::StoreError(wz::store::ErrorCode::Io, "forg.dbf", "a lemez megtelt");
}

} // namespace

// Each test builds its own Installation, so no open table, order or current record carries over
// from one to the next. Qt Test pairs a slot with the `_data` slot of the same name and runs it
// once per row.
class SearchFormTest : public QObject {
    Q_OBJECT

private slots:
    void showsThePrescriptionsWithTheirLines() {
        Installation in;
        SearchForm f(in.session, false);
        wz::ui::test::activate(&f);
        QCOMPARE(f.windowTitle(), QStringLiteral("Keresés - forgalmi tételek (vények)"));
        auto& grid = f.browser().grid();
        QCOMPARE(grid.model()->rowCount(), 4);
        QCOMPARE(grid.model()->headerData(Taj, Qt::Horizontal).toString(),
                 QStringLiteral("TAJ  *"));
        QCOMPARE(grid.model()->headerData(Sorszam, Qt::Horizontal).toString(),
                 QStringLiteral("Sorsz.  *"));
        // Number order: 9, 12, 15, 16.
        QCOMPARE(cell(f, 1, Taj), QStringLiteral("111222333"));
        QCOMPARE(cell(f, 1, Jog), QStringLiteral("Közgyógy"));
        QCOMPARE(cell(f, 2, Jog), QStringLiteral("Normatív"));
        QCOMPARE(cell(f, 3, Jog), QStringLiteral("???"));
        QCOMPARE(cell(f, 3, 10), QStringLiteral("K"));
        QCOMPARE(cell(f, 2, 10), QString());
        // The amount is the sum over the lines of number 12, shown with two decimals: 10000 + 2000
        // = 12000, which reads "120,00".
        QCOMPARE(cell(f, 1, 7), QStringLiteral("120,00"));

        // Making row 1 current fills the lower table with the lines of number 12. Events are
        // processed before it is read, so an update that was queued has arrived too.
        grid.setCurrentIndex(grid.model()->index(1, Sorszam));
        QApplication::processEvents();
        QTableWidget* lines = f.browser().lines();
        QCOMPARE(lines->rowCount(), 2);
        QCOMPARE(lines->item(0, 0)->text(), QStringLiteral("Kerekesszék"));
        QCOMPARE(lines->item(1, 4)->text(), QStringLiteral("20,00"));
        QVERIFY(f.reRecordButton()->isVisible());
        QCOMPARE(f.reRecordButton()->toolTip(),
                 QStringLiteral("Új sorszámmal felveszi a forgalomba tételeivel együtt, utána "
                                "módosíthatja az adatokat (pl korrekció, stb.)"));
    }

    // Numbers are expected at their stored width of six, padded on the left. There is no number
    // 13, so that search moves up to 15 and warns. A date without a prescription has no such
    // fallback: 2024.01.11 lies between two stored dates, yet nothing stays highlighted. The ten
    // digits 2234567890 begin the identifiers of both 15 and 16, and the search stops at 15 with a
    // warning because the match is not exact.
    void searchesEachKey_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sorszam"); // "" when nothing stays highlighted
        QTest::addColumn<QString>("warning");
        QTest::newRow("number") << int(Sorszam) << QStringLiteral("12") << QStringLiteral("    12")
                                << QStringLiteral("");
        QTest::newRow("number, nearest")
            << int(Sorszam) << QStringLiteral("13") << QStringLiteral("    15")
            << QStringLiteral("Nincs pontos sorszám!");
        QTest::newRow("date") << int(Datum) << QStringLiteral("2024.01.15")
                              << QStringLiteral("     9") << QStringLiteral("");
        QTest::newRow("date, none") << int(Datum) << QStringLiteral("2024.01.11")
                                    << QStringLiteral("") << QStringLiteral("Nincs ilyen dátum!");
        QTest::newRow("identifier, first digits")
            << int(Orvos) << QStringLiteral("2234567890") << QStringLiteral("    15")
            << QStringLiteral("Nincs pontosan ilyen vény!\n(rááll a legközelebbire)");
        QTest::newRow("taj") << int(Taj) << QStringLiteral("444555667") << QStringLiteral("    16")
                             << QStringLiteral("");
    }
    void searchesEachKey() {
        QFETCH(int, column);
        QFETCH(QString, text);
        QFETCH(QString, sorszam);
        QFETCH(QString, warning);
        Installation in;
        wz::ui::ScriptedMessageBoxes boxes;
        SearchForm f(in.session, false);
        wz::ui::test::activate(&f);
        auto& grid = f.browser().grid();
        // The sorting column decides which key the search box looks up, so it is set before
        // anything is typed.
        grid.sortByColumn(column);
        QApplication::processEvents();
        QVERIFY(
            grid.model()->headerData(column, Qt::Horizontal, Qt::FontRole).value<QFont>().italic());
        // The search box stands above the sorting column.
        const int boxX = f.browser().searchBox()->mapTo(&f, QPoint(0, 0)).x();
        const int columnX =
            grid.viewport()->mapTo(&f, QPoint(grid.columnViewportPosition(column), 0)).x();
        // The left edges of the box and the column may differ by less than 20 pixels. The first
        // column is exempt from this check.
        if (column != Taj)
            QVERIFY2(std::abs(boxX - columnX) < 20, qPrintable(QString::number(boxX - columnX)));

        QLineEdit* box = f.browser().searchBox();
        wz::ui::test::typeOver(box, text);
        QTest::keyClick(box, Qt::Key_Return);
        QApplication::processEvents();
        store::Table& forg = in.session.table("forg");
        // After a search that finds nothing the table has no current record, so the field is read
        // only when there is one, and "" stands for none.
        QCOMPARE(QString::fromStdString(forg.hasRecord() ? forg.text("sorszam") : ""), sorszam);
        if (warning.isEmpty()) {
            QVERIFY(boxes.shown.empty());
        } else {
            QCOMPARE(boxes.shown.size(), size_t(1));
            QCOMPARE(boxes.shown[0], (wz::ui::ShownBox{"warning", "", warning.toStdString()}));
        }
        // Without a highlighted prescription there is nothing to copy, so the re-record button
        // must disappear.
        QCOMPARE(f.reRecordButton()->isVisible(), !sorszam.isEmpty());
        if (!sorszam.isEmpty()) {
            // The highlighted row and the table's current record are moved separately, and this
            // checks that they name the same prescription.
            QCOMPARE(grid.currentIndex().row(), grid.tableModel().rowOfCurrent());
        }
        QVERIFY(grid.hasFocus());
    }

    // Enter on a row chooses it, Esc and the exit button leave, the re-record button asks for
    // a copy; `forg` stays on the highlighted prescription in the order it came in.
    void returnsTheChoiceAndRestoresTheOrder_data() {
        // A choice returns the padded number, leaving returns "", and "*" tells the opener that a
        // copy was asked for.
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("result");
        QTest::newRow("enter") << QStringLiteral("enter") << QStringLiteral("    15");
        QTest::newRow("double click") << QStringLiteral("double") << QStringLiteral("    15");
        QTest::newRow("escape") << QStringLiteral("escape") << QStringLiteral("");
        QTest::newRow("exit") << QStringLiteral("exit") << QStringLiteral("");
        QTest::newRow("re-record") << QStringLiteral("rerecord") << QStringLiteral("*");
    }
    void returnsTheChoiceAndRestoresTheOrder() {
        QFETCH(QString, how);
        QFETCH(QString, result);
        Installation in;
        // `forg` is opened by TAJ before the form exists, so the form meets a table already in use
        // and has an order to put back. The sort by number further down makes sure that the order
        // really changes in between.
        store::Table& forg = in.session.open(in.fx.forgPath(), store::openOptions("forg", "taj"));
        forg.goTop();
        SearchForm f(in.session, false);
        wz::ui::test::activate(&f);
        auto& grid = f.browser().grid();
        grid.sortByColumn(Sorszam);
        grid.setCurrentIndex(grid.model()->index(2, Sorszam)); // 15
        QApplication::processEvents();
        if (how == QLatin1String("enter"))
            QTest::keyClick(&grid, Qt::Key_Return);
        else if (how == QLatin1String("double"))
            emit grid.doubleClicked(grid.model()->index(2, Datum));
        else if (how == QLatin1String("escape"))
            QTest::keyClick(&grid, Qt::Key_Escape);
        else if (how == QLatin1String("exit"))
            f.exitButton()->click();
        else
            f.reRecordButton()->click();
        QApplication::processEvents();
        QVERIFY(!f.isVisible());
        QCOMPARE(QString::fromStdString(f.result()), result);
        QCOMPARE(forg.order(), std::string("taj"));
        // This holds for leaving without a choice as well: the result is then "", but the record
        // still moves from the top of the TAJ order, number 12, to the highlighted 15.
        QCOMPARE(forg.text("sorszam"), std::string("    15"));
    }

    void correctionsOnlyListsCorrections() {
        Installation in;
        // The second argument limits the list to corrections, which leaves number 16 of the four.
        SearchForm f(in.session, true);
        wz::ui::test::activate(&f);
        auto& grid = f.browser().grid();
        QCOMPARE(grid.model()->rowCount(), 1);
        QCOMPARE(cell(f, 0, Sorszam).trimmed(), QStringLiteral("16"));
        QCOMPARE(f.browser().lines()->rowCount(), 1);
        grid.setCurrentIndex(grid.model()->index(0, Taj));
        QTest::keyClick(&grid, Qt::Key_Return);
        QCOMPARE(QString::fromStdString(f.result()), QStringLiteral("    16"));
        QCOMPARE(in.session.table("forg").text("sorszam"), std::string("    16"));
        // Nothing had opened `forg` before the form did, so there is no earlier order to return to
        // and it stays in number order, unlike the test above.
        QCOMPARE(in.session.table("forg").order(), std::string("sorszam"));
    }

    void runForgkerClosesWhatItOpened() {
        Installation in;
        wz::core::RunState state;
        wz::ui::ScreenContext context{nullptr, in.session, state};
        // The click is arranged beforehand because runForgker blocks until its form is closed.
        wz::ui::test::whenModal<SearchForm>([](SearchForm* f) { f->exitButton()->click(); });
        QCOMPARE(QString::fromStdString(rx::runForgker(context)), QString());
        // Neither table was open before the call, so the session must not know either of them
        // afterwards.
        QVERIFY(!in.session.find("forg"));
        QVERIFY(!in.session.find("forgtet"));
    }

    // A store failure while a search runs closes the form and reaches its opener.
    void aStoreErrorInASearchReachesTheOpener() {
        Installation in;
        wz::ui::ScriptedMessageBoxes boxes;
        // The failure is thrown from inside the warning box. That is why the search below is for
        // 13: it has no exact match and so brings up a box, while an exact number would show none
        // and nothing would be thrown.
        boxes.onShown = [](const wz::ui::ShownBox&) { throwStoreError(); };
        SearchForm f(in.session, false);
        const std::string failure = failureReachingTheOpener(f, [&] {
            wz::ui::test::typeOver(f.browser().searchBox(), QStringLiteral("13"));
            QTest::keyClick(f.browser().searchBox(), Qt::Key_Return);
        });
        QVERIFY(failure.find("a lemez megtelt") != std::string::npos);
        QVERIFY(!f.isVisible());
    }
};

WZ_QTEST_MAIN(SearchFormTest)
#include "search_form_test.moc"
