// The fund master screen over real tables: the row colours, the detail, the take-over into the
// own item master, the ways out and the tables it leaves open, and its menu registration.
#ifndef Q_MOC_RUN
#include "picker_fixture.h"
#endif
#include "core/ui/field_formats.h"
#include "core/ui/screen_registry.h"
#include "core/ui/table_grid.h"
#include "masterdata/screens/detail_panels.h"
#include "masterdata/screens/fund_screen.h"
#include "masterdata/screens/register_pickers.h"
#include "masterdata/screens/search_list_view.h"
#include "qt_test_main.h"
#include "support/scripted_message_boxes.h"
#include "ui_test_support.h"

#include <QColor>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <memory>

using wz::masterdata::FundScreen;
using wz::masterdata::test::PickerInstall;
namespace store = wz::store;

namespace {

// Text colour of a row whose code is already in the own item master. Other rows have no text
// colour of their own, and `textColour` returns an empty optional for them.
const QColor kGreen(0, 128, 0);
// Background of a row whose full name ends in "*U".
const QColor kStrongYellow(255, 255, 0);
// Background of the other rows, including one with "*U" in the middle of its full name.
const QColor kPaleYellow(255, 255, 204);

// Three fund products in name order ALFA, BETA, GAMMA; BETA is in the own item master.
struct Install : PickerInstall {
    // ALFA is VAT exempt, and its `far` of 1000 differs from its `tbar` of 900, so a test can tell
    // which of them was used. GAMMA alone is given an ISO code, which makes it the target of the
    // ISO search.
    Install() {
        addFund({.cikk = "200000001",
                 .cikknev = "ALFA",
                 .far = "1000",
                 .tbft = "100",
                 .afa = "TAM",
                 .teljnev = "ALFA TELJES NEV",
                 .titles = {"r90"},
                 .tbar = "900",
                 .datum = 20250115});
        addFund({.cikk = "200000002", .cikknev = "BETA", .teljnev = "BETA KESZULEK *U"});
        addFund({.cikk = "200000003",
                 .cikknev = "GAMMA",
                 .isokod = "1111111111111",
                 .teljnev = "GAMMA *U ELOL"});
        addItem({.cikk = "200000002", .cikknev = "SAJAT BETA"});
    }
};

// An installation with the screen open on it. `in` must stay declared before `w`: members are
// destroyed in reverse order, and the screen uses the session and state that `in` owns.
struct Open {
    Install in;
    std::unique_ptr<FundScreen> w = std::make_unique<FundScreen>(in.session, in.state);
    wz::ui::TableGrid& grid() { return w->list().grid(); }
    store::Table& fund() { return in.session.table("oep"); }
    // Asks the model for column 0 only; the row colours are checked on that cell.
    QVariant data(int row, int role) {
        auto& m = grid().tableModel();
        return m.data(m.index(row, 0), role);
    }
    // Moves the current row as a user would; the detail panel and the take-over button have to
    // follow.
    void goRow(int row) { grid().setCurrentIndex(grid().tableModel().index(row, 0)); }
};

} // namespace

// The slots build their own tables, so a take-over in one does not colour rows in another. The
// scripted boxes are created before the screen, so a message is recorded instead of waiting for a
// click.
class FundScreenTest : public QObject {
    Q_OBJECT
private slots:
    void rowsAreColouredAndTheDetailFollows() {
        wz::ui::ScriptedMessageBoxes boxes;
        Open o;
        QCOMPARE(o.w->windowTitle(), QStringLiteral("Keresés - OEP törzs"));
        QStringList labels;
        for (QLabel* l : o.w->findChildren<QLabel*>()) labels << l->text();
        QVERIFY(labels.contains(
            QStringLiteral("A zöld színű tételek már szerepelnek a saját törzsben")));
        QCOMPARE(o.fund().order(), std::string("cikknev"));
        // The screen opens on the first record in name order, ALFA.
        QCOMPARE(o.fund().trimmed("cikk"), std::string("200000001"));
        struct Row {
            bool green;
            QColor background;
            bool takeOver;
        };
        // BETA ends in "*U"; GAMMA has "*U" only inside its name.
        const Row rows[] = {
            {false, kPaleYellow, true}, {true, kStrongYellow, false}, {false, kPaleYellow, true}};
        for (int r = 0; r < 3; ++r) {
            o.goRow(r);
            const Row& want = rows[r];
            QCOMPARE(o.data(r, Qt::BackgroundRole).value<QColor>(), want.background);
            // Green text and the yellow backgrounds are independent: BETA has both green text and
            // the strong yellow.
            QCOMPARE(o.w->list().textColour(r).has_value(), want.green);
            if (want.green) QCOMPARE(o.w->list().textColour(r).value_or(QColor()), kGreen);
            // `isHidden` rather than `isVisible`: the screen is not shown in this test, and a
            // child of an unshown window is never visible, whatever its own setting.
            QCOMPARE(!o.w->takeOverButton()->isHidden(), want.takeOver);
        }
        // VAT exempt: the net amounts equal the gross ones; the validity date is shown.
        o.goRow(0);
        auto& d = o.w->detail();
        QCOMPARE(d.field("far")->text(), QStringLiteral("1 000,00"));
        QCOMPARE(d.field("nettoFar")->text(), QStringLiteral("1 000,00"));
        QCOMPARE(d.field("terit")->text(), QStringLiteral("900,00"));
        QCOMPARE(d.field("nettoTerit")->text(), QStringLiteral("900,00"));
        QCOMPARE(d.field("datum")->text(), QStringLiteral("2025.01.15"));
        QCOMPARE(d.fullName()->text(), QStringLiteral("ALFA TELJES NEV"));
        QVERIFY(d.field("datum")->isReadOnly());
        QVERIFY(boxes.shown.empty());
    }

    void takeOverMakesTheRowGreen() {
        wz::ui::ScriptedMessageBoxes boxes;
        Open o;
        // Focus is checked below, and `focusWidget` gives a result only while the window is
        // active.
        wz::ui::test::activate(o.w.get());
        QPushButton* button = o.w->takeOverButton();
        QCOMPARE(button->text(), QStringLiteral("Beléptetés a saját törzsbe"));
        QVERIFY(!button->isHidden());
        QVERIFY(!o.w->list().textColour(0));
        button->click();
        QVERIFY(boxes.shown.empty()); // no question, no message
        QCOMPARE(o.w->list().textColour(0).value_or(QColor()), kGreen);
        QVERIFY(button->isHidden());
        // The take-over must not move the fund master: the record stays on ALFA, so the user can
        // carry on from the same row.
        QCOMPARE(o.fund().trimmed("cikk"), std::string("200000001"));
        QCOMPARE(QApplication::focusWidget(), &o.grid());
        // In the item master for everyone, its `tbar` from the fund's consumer price.
        store::Session other;
        store::Table& t = other.open(o.in.org + "/cikkek.dbf", store::openOptions("", "cikk"));
        QVERIFY(t.seek(std::string("200000001")));
        // The item's `tbar` is the fund's `far`, 1000, not the fund's own `tbar` of 900.
        QCOMPARE(t.number("tbar").toString(), std::string("1000.00"));
        QCOMPARE(t.trimmed("cikknev"), std::string("ALFA"));
        QVERIFY(t.logical("r90"));
        // BETA from the installation and the new ALFA; a repeated insertion would give 3.
        QCOMPARE(t.visibleCount(), uint32_t(2));
    }

    void fundOrdersUseTheFundTags() {
        // The fund master's ISO tag is not the item master's: searching by ISO must find it.
        wz::ui::ScriptedMessageBoxes boxes;
        Open o;
        QHeaderView* h = o.grid().horizontalHeader();
        // Clicks five pixels inside the header of column 1, which switches the order to the ISO
        // code. The position is taken from the header itself, so it holds for any column width.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(1) + 5, h->height() / 2));
        QCOMPARE(o.fund().order(), std::string("isokod"));
        QLineEdit* e = o.w->list().patternEdit();
        // The first pattern is GAMMA's code and must be found silently. The second differs in its
        // last digit, so it has to give the warning. Just one box is expected for the two
        // searches.
        for (const char* pattern : {"1111111111111", "1111111111112"}) {
            e->setText(QString::fromLatin1(pattern));
            QTest::keyClick(e, Qt::Key_Return);
        }
        QCOMPARE(boxes.shown, (std::vector<wz::ui::ShownBox>{
                                  {"warning", "", "Nincs pontosan egyező ISO-kód!"}}));
        // After the failed search the record is still GAMMA, the nearest one, not the end of the
        // table.
        QCOMPARE(o.fund().trimmed("cikk"), std::string("200000003"));
    }

    // An empty `result` column means that the screen was left without a choice. The last row also
    // opens the item master beforehand, to see that the screen does not close a table it did not
    // open.
    void closingGivesTheCodeAndClosesTheTables_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("itemsOpenBefore");
        QTest::addColumn<QString>("result");
        QTest::newRow("Enter") << "enter" << false << "200000002";
        QTest::newRow("double click") << "double" << false << "200000002";
        QTest::newRow("Escape") << "escape" << false << "";
        QTest::newRow("exit, item master open before") << "exit" << true << "";
    }
    void closingGivesTheCodeAndClosesTheTables() {
        QFETCH(QString, action);
        QFETCH(bool, itemsOpenBefore);
        QFETCH(QString, result);
        wz::ui::ScriptedMessageBoxes boxes;
        Install in;
        if (itemsOpenBefore) in.openItems("cikknev");
        {
            // The inner block destroys the screen before the session is looked at, so the checks
            // after it see what the screen leaves open once it is gone.
            FundScreen w(in.session, in.state);
            wz::ui::test::activate(&w);
            auto& grid = w.list().grid();
            // Steps from ALFA to BETA, so a returned 200000002 is the chosen row and not merely
            // the first one.
            QTest::keyClick(&grid, Qt::Key_Down);
            if (action == QLatin1String("enter")) {
                QTest::keyClick(&grid, Qt::Key_Return);
            } else if (action == QLatin1String("double")) {
                const QModelIndex code = grid.tableModel().index(1, 0);
                const QPoint p = grid.visualRect(code).center();
                // The plain click comes first because a Qt item view accepts a double click only
                // on the index that was pressed last; otherwise it treats it as an ordinary press.
                QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, p);
                QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, p);
            } else if (action == QLatin1String("escape")) {
                QTest::keyClick(&grid, Qt::Key_Escape);
            } else {
                w.exitButton()->click();
            }
            QVERIFY(!w.isVisible());
            // Leaving without a choice gives nine blanks, the width of a code, and not an empty
            // string.
            QCOMPARE(w.result(), result.isEmpty() ? std::string(9, ' ') : result.toStdString());
        }
        QVERIFY(!in.session.find("oep"));
        // The item master ends as it began: closed if the screen opened it, still open if the
        // caller had.
        QCOMPARE(in.session.find("cikkek") != nullptr, itemsOpenBefore);
    }

    void printPreviewsTheFundList() {
        wz::ui::ScriptedMessageBoxes boxes;
        Open o;
        wz::ui::test::activate(o.w.get());
        QString previewTitle;
        // Has to be queued before the click: the preview is modal and blocks `click()` until it
        // closes, so only a timer running in its event loop can read the title and close it. If no
        // preview appears, the title stays empty and the comparison fails.
        QTimer::singleShot(0, [&] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                previewTitle = w->windowTitle();
                w->close();
            }
        });
        o.w->printButton()->click();
        QCOMPARE(previewTitle, QString::fromUtf8("OEP törzs – ") +
                                   QDate::currentDate().toString(QStringLiteral("yyyy.MM.dd")));
        // Makes the screen the active window again after the preview, so that the focus check is
        // meaningful.
        wz::ui::test::activate(o.w.get());
        QCOMPARE(QApplication::focusWidget(), &o.grid());
    }

    void menuOpensTheScreen() {
        wz::ui::ScriptedMessageBoxes boxes;
        Install in;
        wz::ui::ScreenRegistry registry;
        wz::masterdata::registerPickerScreens(registry);
        const wz::ui::ScreenOpener* open = registry.find("oep");
        QVERIFY(open);
        QString title;
        // The opener runs the screen modally and returns only when it closes, so the Escape is
        // queued in advance; without it the call below would not come back.
        QTimer::singleShot(0, [&] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                title = w->windowTitle();
                QTest::keyClick(w, Qt::Key_Escape);
            }
        });
        wz::ui::ScreenContext context{nullptr, in.session, in.state};
        (*open)(context);
        QCOMPARE(title, QStringLiteral("Keresés - OEP törzs"));
        // Opening from the menu must also leave the fund master closed in the shared session.
        QVERIFY(!in.session.find("oep"));
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// after it, as done below.
WZ_QTEST_MAIN(FundScreenTest)
#include "fund_screen_test.moc"
