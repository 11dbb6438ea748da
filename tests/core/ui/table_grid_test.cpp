// The table-bound grid over real tables: cells and formats, deleted records, orders switched
// by the starred captions, the current record kept in step both ways, keyboard moves, row
// colours and strike-through, a refresh after another session's writes, and a 100 000-record
// table read only around what is shown.
#ifndef Q_MOC_RUN
#include "core/store/session.h"
#include "core/store/table.h"
#include "support/temp_dir.h"
#endif
#include "core/ui/table_grid.h"
#include "qt_test_main.h"

#include <QFont>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <string>

using namespace wz::ui;
namespace store = wz::store;

namespace {

struct Person {
    const char* kod;
    const char* nev;
    int64_t osszegFiller;
    int32_t datum;
    const char* jel;
};

// K5 is deleted. In Hungarian order C comes before Cs and accented vowels sort with their
// plain letter: Ádám, Cecília, Csaba, Ernő, Éva.
const Person kPeople[] = {
    {"K1", "Csaba", 123456789, 20241230, ""}, {"K2", "Ádám", 0, 0, "T"},
    {"K3", "Éva", 99, 20240101, ""},          {"K4", "Cecília", -150000, 20230228, ""},
    {"K5", "Törölt", 100, 20240102, ""},      {"K6", "Ernő", 1000000, 20220615, "T"},
};

std::vector<GridColumn> columns() {
    using F = GridColumn::Format;
    GridColumn kod = gridColumn("kod", "Kód", 60, F::Text, "kod");
    GridColumn nev = gridColumn("nev", "Név", 160, F::Text, "nev");
    GridColumn osszeg = gridColumn("osszeg", "Összeg", 100, F::Money);
    GridColumn datum = gridColumn("datum", "Dátum", 90, F::Date);
    GridColumn both = gridColumn("", "Kód és név", 120);
    both.compute = [](const store::Table& t) {
        return QString::fromStdString(t.trimmed("kod") + "/" + t.trimmed("nev"));
    };
    return {kod, nev, osszeg, datum, both};
}

struct People {
    wz::test::TempDir dir;
    std::string path = dir.file("emberek.dbf");
    People() {
        store::Session::createTable(
            path,
            {{"KOD", 'C', 6},
             {"NEV", 'C', 20},
             {"OSSZEG", 'N', 12, 2},
             {"DATUM", 'D', 8},
             {"JEL", 'C', 1}},
            {{"kod", "kod", store::idx::KeyType::Text}, {"nev", "nev", store::idx::KeyType::Text}});
        store::Session s;
        store::Table& t = s.open(path);
        for (const Person& p : kPeople) {
            t.appendBlank();
            t.replace("kod", std::string(p.kod));
            t.replace("nev", std::string(p.nev));
            t.replace("osszeg", store::Decimal(p.osszegFiller, 2));
            t.replace("datum", store::Date(p.datum));
            t.replace("jel", std::string(p.jel));
        }
        t.goTo(5);
        t.deleteRecord();
    }
};

using Texts = std::vector<std::string>;

Texts column(TableModel& m, int col) {
    Texts out;
    for (int r = 0; r < m.rowCount(); ++r)
        out.push_back(m.data(m.index(r, col)).toString().toStdString());
    return out;
}

std::string text(const QVariant& v) {
    return v.toString().toStdString();
}

} // namespace

class TableGridTest : public QObject {
    Q_OBJECT
private slots:
    void cellsFormatsAndDeletedRecords() {
        People p;
        store::Session s;
        store::Table& t = s.open(p.path);
        t.goTop();
        TableModel m(t, columns());
        QCOMPARE(m.rowCount(), 5); // the deleted K5 is not a row
        QCOMPARE(column(m, 0), (Texts{"K1", "K2", "K3", "K4", "K6"}));
        QCOMPARE(column(m, 2), (Texts{"1 234 567,89", "0,00", "0,99", "-1 500,00", "10 000,00"}));
        QCOMPARE(column(m, 3), (Texts{"2024.12.30", "", "2024.01.01", "2023.02.28", "2022.06.15"}));
        QCOMPARE(text(m.data(m.index(1, 4))), std::string("K2/Ádám"));
        QCOMPARE(m.data(m.index(0, 2), Qt::TextAlignmentRole).value<Qt::Alignment>(),
                 Qt::AlignRight | Qt::AlignVCenter);
        QVERIFY(!m.data(m.index(5, 0)).isValid());
        // Reading rows leaves the table where it was.
        QCOMPARE(t.recno(), 1u);
    }

    void captionsStarsAndItalics() {
        People p;
        store::Session s;
        store::Table& t = s.open(p.path, store::openOptions("", "nev"));
        TableModel m(t, columns());
        QCOMPARE(text(m.headerData(0, Qt::Horizontal)), std::string("Kód  *"));
        QCOMPARE(text(m.headerData(2, Qt::Horizontal)), std::string("Összeg"));
        QCOMPARE(m.orderColumn(), 1);
        QVERIFY(m.headerData(1, Qt::Horizontal, Qt::FontRole).value<QFont>().italic());
        QVERIFY(!m.headerData(0, Qt::Horizontal, Qt::FontRole).isValid());
        // Hungarian order: C before Cs, accented vowels with their plain letter.
        QCOMPARE(column(m, 1), (Texts{"Ádám", "Cecília", "Csaba", "Ernő", "Éva"}));
    }

    void sizedForFifteenRowsAndEveryColumnWhole() {
        // Widths given as 0: each column is as wide as its caption or its widest usual value
        // (the field's whole length, an amount of millions, a date), and the grid as wide as its
        // columns, so no sideways scrolling; Tab leaves the list for the next control.
        People p;
        store::Session s;
        store::Table& t = s.open(p.path);
        using F = GridColumn::Format;
        QWidget window;
        auto* g = new TableGrid(
            t,
            {gridColumn("kod", "A nagyon hosszú kód felirata", 0), gridColumn("nev", "Név", 0),
             gridColumn("osszeg", "Ö", 0, F::Money), gridColumn("datum", "D", 0, F::Date)},
            &window);
        auto* next = new QLineEdit(&window);
        next->move(0, g->minimumSizeHint().height() + 4);
        g->resize(g->minimumSizeHint());
        window.resize(g->minimumSizeHint() + QSize(0, 40));
        window.show();
        QApplication::processEvents();
        const QFontMetrics fm(g->font());
        QVERIFY(g->columnWidth(0) >=
                fm.horizontalAdvance(QStringLiteral("A nagyon hosszú kód felirata")));
        QVERIFY(g->columnWidth(1) >= fm.horizontalAdvance(QString(20, QLatin1Char('n'))));
        QVERIFY(g->columnWidth(2) > fm.horizontalAdvance(QStringLiteral("9 999 999,99")));
        QVERIFY(g->columnWidth(3) > fm.horizontalAdvance(QStringLiteral("2024.12.31")));
        QVERIFY(g->viewport()->height() >=
                TableGrid::kMinimumRows * g->verticalHeader()->defaultSectionSize());
        QVERIFY(!g->horizontalScrollBar()->isVisible());
        g->setFocus();
        QTest::keyClick(g, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }

    void clickingAStarredCaptionSwitchesTheOrder() {
        People p;
        store::Session s;
        store::Table& t = s.open(p.path);
        t.goTo(3); // Éva
        TableGrid g(t, columns());
        g.resize(600, 300);
        g.show();
        QCOMPARE(g.currentIndex().row(), 2);
        QSignalSpy orders(&g, &TableGrid::orderChanged);
        QHeaderView* h = g.horizontalHeader();
        auto clickCaption = [&](int section) {
            QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                              QPoint(h->sectionViewportPosition(section) + 5, h->height() / 2));
        };
        clickCaption(2); // not starred: nothing happens
        QCOMPARE(t.order(), std::string());
        QCOMPARE(orders.count(), 0);
        clickCaption(1);
        QCOMPARE(t.order(), std::string("nev"));
        QCOMPARE(orders.count(), 1);
        QCOMPARE(t.recno(), 3u);
        QCOMPARE(text(g.tableModel().data(g.currentIndex())), std::string("Éva"));
        QCOMPARE(g.currentIndex().column(), 1);
        QVERIFY(g.tableModel().headerData(1, Qt::Horizontal, Qt::FontRole).value<QFont>().italic());
        QCOMPARE(g.tableModel().headerData(1, Qt::Horizontal, Qt::ToolTipRole).toString(),
                 QString::fromUtf8(kSortToolTip));
        QVERIFY(!g.tableModel().headerData(2, Qt::Horizontal, Qt::ToolTipRole).isValid());
        clickCaption(0);
        QCOMPARE(t.order(), std::string("kod"));
        QCOMPARE(g.currentIndex().row(), 2);
        QCOMPARE(t.recno(), 3u);
    }

    void currentRecordFollowsBothWays() {
        People p;
        store::Session s;
        store::Table& t = s.open(p.path, store::openOptions("", "nev"));
        t.goTop();
        TableGrid g(t, columns());
        g.resize(600, 300);
        g.show();
        g.setFocus();
        QSignalSpy moved(&g, &TableGrid::currentRecordChanged);
        QCOMPARE(g.currentIndex().row(), 0);
        struct Step {
            Qt::Key key;
            uint32_t recno; // the table's record after the key
        };
        // name order: Ádám K2, Cecília K4, Csaba K1, Ernő K6, Éva K3
        const Step steps[] = {{Qt::Key_Down, 4},  {Qt::Key_Down, 1}, {Qt::Key_End, 3},
                              {Qt::Key_Up, 6},    {Qt::Key_Home, 2}, {Qt::Key_PageDown, 3},
                              {Qt::Key_PageUp, 2}};
        for (const Step& st : steps) {
            QTest::keyClick(&g, st.key);
            QCOMPARE(t.recno(), st.recno);
        }
        QCOMPARE(moved.count(), 7);
        // The screen moves the table: the grid follows.
        t.seek("Csaba");
        g.syncToTable();
        QCOMPARE(g.currentIndex().row(), 2);
        QCOMPARE(moved.count(), 7); // following the table is not a user move
        t.goTo(5);                  // the deleted record has no row
        g.syncToTable();
        QVERIFY(!g.currentIndex().isValid());
    }

    void emptyTable() {
        wz::test::TempDir dir;
        std::string path = dir.file("ures.dbf");
        store::Session::createTable(path, {{"KOD", 'C', 6}});
        store::Session s;
        store::Table& t = s.open(path);
        TableGrid g(t, {gridColumn("kod", "Kód", 60)});
        g.show();
        g.setFocus();
        QCOMPARE(g.tableModel().rowCount(), 0);
        QVERIFY(!g.currentIndex().isValid());
        for (Qt::Key k : {Qt::Key_Down, Qt::Key_End, Qt::Key_Home, Qt::Key_PageUp})
            QTest::keyClick(&g, k);
        QVERIFY(t.eof());
        // The first record appended elsewhere turns up after a refresh.
        t.appendBlank();
        t.replace("kod", std::string("K1"));
        g.refresh();
        QCOMPARE(g.tableModel().rowCount(), 1);
        QCOMPARE(g.currentIndex().row(), 0);
    }

    void rowColoursAndStrikeThrough() {
        People p;
        store::Session s;
        store::Table& t = s.open(p.path);
        TableModel m(t, columns());
        m.setRowColour([](const store::Table& tb) -> std::optional<QColor> {
            if (tb.number("osszeg").units() < 0) return QColor(Qt::yellow);
            if (tb.number("osszeg").units() >= 1000000) return QColor(Qt::green);
            return std::nullopt;
        });
        m.setStruckThrough([](const store::Table& tb) { return tb.trimmed("jel") == "T"; });
        // rows: K1 green, K2 struck, K3 plain, K4 yellow, K6 green and struck
        const struct {
            int row;
            QVariant colour;
            bool struck;
        } cases[] = {{0, QColor(Qt::green), false},
                     {1, QVariant(), true},
                     {2, QVariant(), false},
                     {3, QColor(Qt::yellow), false},
                     {4, QColor(Qt::green), true}};
        for (const auto& c : cases) {
            QCOMPARE(m.data(m.index(c.row, 1), Qt::BackgroundRole), c.colour);
            QVariant font = m.data(m.index(c.row, 1), Qt::FontRole);
            QCOMPARE(font.isValid() && font.value<QFont>().strikeOut(), c.struck);
        }
    }

    void refreshShowsWhatAnotherSessionWrote() {
        People p;
        store::Session s;
        store::Table& t = s.open(p.path, store::openOptions("", "nev"));
        t.seek("Éva");
        TableGrid g(t, columns());
        QCOMPARE(g.tableModel().rowCount(), 5);
        {
            store::Session other;
            store::Table& o = other.open(p.path);
            o.appendBlank();
            o.replace("kod", std::string("K7"));
            o.replace("nev", std::string("Béla"));
            o.goTo(2); // Ádám
            o.deleteRecord();
        }
        g.refresh();
        QCOMPARE(column(g.tableModel(), 1), (Texts{"Béla", "Cecília", "Csaba", "Ernő", "Éva"}));
        QCOMPARE(t.recno(), 3u);
        QCOMPARE(g.currentIndex().row(), 4);
        // The current record itself went away: the grid goes to the first row.
        {
            store::Session other;
            store::Table& o = other.open(p.path);
            o.goTo(3);
            o.deleteRecord();
        }
        g.refresh();
        QCOMPARE(g.tableModel().rowCount(), 4);
        QCOMPARE(g.currentIndex().row(), 0);
        QCOMPARE(t.trimmed("nev"), std::string("Béla"));
    }

    // A grid opened on a record (a picker positioned by a name) counts its rows and finds
    // that record's row in the same read: deleted records left out, in either order.
    void opensOnTheTablesCurrentRecord() {
        People p;
        store::Session s;
        store::Table& t = s.open(p.path);
        for (const char* order : {"", "nev"}) {
            t.setOrder(order);
            Texts walked;
            for (t.goTop(); !t.eof(); t.skip()) walked.push_back(t.trimmed("kod"));
            QCOMPARE(walked.size(), size_t(5));
            for (size_t i = 0; i < walked.size(); ++i) {
                t.setOrder("kod");
                QVERIFY(t.seek(walked[i]));
                t.setOrder(order);
                TableGrid g(t, columns());
                TableModel& m = g.tableModel();
                const QByteArray where = QByteArray("order \"") + order + "\", on " +
                                         QByteArray::fromStdString(walked[i]);
                QVERIFY2(m.rowCount() == 5, where.constData());
                QVERIFY2(g.currentIndex().row() == int(i), where.constData());
                QVERIFY2(column(m, 0) == walked, where.constData());
                QCOMPARE(t.trimmed("kod"), walked[i]);
            }
        }
    }

    void largeTableIsReadOnlyAroundTheVisibleRows() {
        constexpr int kRows = 100000;
        wz::test::TempDir dir;
        std::string path = dir.file("nagy.dbf");
        store::Session::createTable(path, {{"KOD", 'C', 6}, {"NEV", 'C', 12}},
                                    {{"nev", "nev", store::idx::KeyType::Text}});
        {
            store::Session s;
            store::Table& t = s.open(path);
            s.begin();
            for (int i = 0; i < kRows; ++i) {
                t.appendBlank();
                char kod[16];
                std::snprintf(kod, sizeof kod, "%06d", i + 1);
                // name order is the reverse of the natural one
                char nev[16];
                std::snprintf(nev, sizeof nev, "N%06d", kRows - i);
                t.replace(0, std::string_view(kod));
                t.replace(1, std::string_view(nev));
            }
            s.commit();
        }
        store::Session s;
        store::Table& t = s.open(path, store::openOptions("", "nev"));
        t.goTop();
        TableGrid g(t, {gridColumn("kod", "Kód", 60), gridColumn("nev", "Név", 100)});
        g.resize(400, 300);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        TableModel& m = g.tableModel();
        QCOMPARE(m.rowCount(), kRows);
        auto kodAt = [&](int row) { return text(m.data(m.index(row, 0))); };
        auto kod = [](int n) { return QString::number(n).rightJustified(6, u'0').toStdString(); };
        // A record far from every row read (a search's match before the idle walk got there)
        // finds its row without a walk to it.
        int64_t before = m.stepsTaken();
        t.seek("N070000");
        g.syncToTable();
        QCOMPARE(g.currentIndex().row(), 70000 - 1);
        QCOMPARE(kodAt(70000 - 1), kod(kRows - 70000 + 1));
        QVERIFY2(m.stepsTaken() - before < 2000, qPrintable(QString::number(m.stepsTaken())));
        before = m.stepsTaken();
        g.setFocus();
        QTest::keyClick(&g, Qt::Key_End);
        QCoreApplication::processEvents();
        QCOMPARE(t.trimmed("kod"), std::string("000001"));
        QCOMPARE(kodAt(kRows - 1), std::string("000001"));
        QCOMPARE(kodAt(kRows - 2), std::string("000002"));
        // The end is reached from the bottom, not by walking the table.
        QVERIFY2(m.stepsTaken() - before < 2000, qPrintable(QString::number(m.stepsTaken())));
        before = m.stepsTaken();
        // Painting and asking the visible rows again costs no walk.
        for (int i = 0; i < 3; ++i) {
            g.viewport()->repaint();
            for (int r = kRows - 20; r < kRows; ++r) kodAt(r);
        }
        QCOMPARE(m.stepsTaken(), before);
        QTest::keyClick(&g, Qt::Key_Home);
        QCoreApplication::processEvents();
        QCOMPARE(t.trimmed("kod"), kod(kRows));
        QVERIFY(m.stepsTaken() - before < 2000);
        // Dragging the scroll bar to the middle, then a page further: near the rows read.
        before = m.stepsTaken();
        g.verticalScrollBar()->setValue(kRows / 2);
        QCoreApplication::processEvents();
        QCOMPARE(kodAt(kRows / 2), kod(kRows / 2));
        before = m.stepsTaken();
        g.verticalScrollBar()->setValue(kRows / 2 + 200);
        QCoreApplication::processEvents();
        QCOMPARE(kodAt(kRows / 2 + 200), kod(kRows / 2 - 200));
        QVERIFY2(m.stepsTaken() - before < 1000,
                 qPrintable(QString::number(m.stepsTaken() - before)));
        // Once the idle walk has been through the table, a jump anywhere is cheap too, and
        // the walk left the table where it was.
        uint32_t on = t.recno();
        QTRY_VERIFY_WITH_TIMEOUT(m.anchorsComplete(), 30000);
        QCOMPARE(t.recno(), on);
        before = m.stepsTaken();
        QCOMPARE(kodAt(kRows / 4), kod(kRows - kRows / 4));
        QVERIFY2(m.stepsTaken() - before < 1000,
                 qPrintable(QString::number(m.stepsTaken() - before)));
        // The table's own position in the middle maps back to its row.
        t.seek("N050000");
        g.syncToTable();
        QCOMPARE(g.currentIndex().row(), 50000 - 1);
    }
};

WZ_QTEST_MAIN(TableGridTest)
#include "table_grid_test.moc"
