// The item picker over real tables: where the parameter starts it (or returns at once), the
// choices and what they leave in the item master, the order switching, the searches with their
// messages, and the panels following the current row.
#ifndef Q_MOC_RUN
#include "masterdata/picker.h"
#include "picker_fixture.h"
#endif
#include "core/ui/table_grid.h"
#include "masterdata/screens/detail_panels.h"
#include "masterdata/screens/installation_files.h"
#include "masterdata/screens/item_picker_dialog.h"
#include "masterdata/screens/search_list_view.h"
#include "qt_test_main.h"
#include "support/scripted_message_boxes.h"
#include "ui_test_support.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <memory>

using wz::masterdata::ItemPicker;
using wz::masterdata::ItemPickerDialog;
using wz::masterdata::test::PickerInstall;
namespace store = wz::store;

namespace {

// Nine blanks, the width of an item code, are what the picker returns when nothing was chosen. The
// data tables write an empty result for this, and the tests turn it back into blanks before
// comparing.
const std::string kBlanks(9, ' ');

// Four items; only the first is in the fund master. Name order: ALFA BETA, ALFA ZETA,
// ÁRAM KÉSZÜLÉK, GAMMA; only ALFA BETA has an ISO code.
struct Install : PickerInstall {
    // Rows by name are 100000001, 100000005, 100000003, 100000009; by code they are 1, 3, 5, 9 in
    // the last digit. The tests address rows by number, so a new item here shifts the expected
    // rows, positions and "next higher" results.
    Install() {
        addItem({.cikk = "100000001",
                 .cikknev = "ALFA BETA",
                 .isokod = "1234567890123",
                 .far = "12700",
                 .tbft = "2540",
                 .titles = {"rhon", "r90"}});
        // The code gap between 100000003 and 100000005 is what the searches for 100000004 rely on.
        // The VAT code TAM gives the panel test an item whose net and gross prices are equal.
        addItem({.cikk = "100000005", .cikknev = "ALFA ZETA", .afa = "TAM"});
        addItem({.cikk = "100000009", .cikknev = "GAMMA"});
        addItem({.cikk = "100000003", .cikknev = "ÁRAM KÉSZÜLÉK"});
        // The fund's prices, name and titles all differ from the item's own, so a panel that read
        // the wrong table would show it.
        addFund({.cikk = "100000001",
                 .cikknev = "OEP ALFA",
                 .far = "13000",
                 .tbft = "3000",
                 .titles = {"rhon"}});
    }
};

// Returns "EOF" when the table stands past its last record, the same marker that highlighted()
// gives for a grid without a current row. That lets one expected value serve for both.
std::string at(const store::Table& t) {
    return t.hasRecord() ? t.trimmed("cikk") : std::string("EOF");
}

// A picker dialog shown without its modal loop, for driving it step by step.
struct Open {
    // The members are built in this order and destroyed in reverse. The picker refers to the
    // session and the table, and the dialog to the picker, so moving a member up or down would
    // leave a reference to something not yet built or already gone.
    Install in;
    store::Table& items = in.openItems("cikkiso");
    ItemPicker picker{in.session, items, wz::ui::messageBoxes(),
                      wz::masterdata::fundMasterFile(in.state.fokonyvtar)};
    std::unique_ptr<ItemPickerDialog> dialog;

    // The picker is started before the dialog exists, so the dialog opens on the order and record
    // that the parameter set. The outcome of start() is not looked at: an existing code, which
    // makes runItemPicker return at once, still gets a dialog here.
    explicit Open(const char* parameter = "") {
        picker.start(parameter);
        dialog = std::make_unique<ItemPickerDialog>(picker, items, QString());
    }
    wz::masterdata::SearchListView& list() { return dialog->list(); }
    wz::ui::TableGrid& grid() { return list().grid(); }
    // The row counts in the table's current order, so the same number means another item after a
    // header click.
    QString cell(int row, int column) {
        auto& m = grid().tableModel();
        return m.data(m.index(row, column)).toString();
    }
    // The click goes to the header's viewport, because that is the widget that receives mouse
    // events in a Qt item view. The point lies five pixels inside the section, as a press right on
    // a border can start a resize instead of a click.
    void clickHeader(int section) {
        QHeaderView* h = grid().horizontalHeader();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(section) + 5, h->height() / 2));
    }
    // Replaces whatever pattern was there and presses Return in the field itself, so the search
    // runs as it does for a user.
    void search(const QString& pattern) {
        QLineEdit* e = list().patternEdit();
        e->setText(pattern);
        QTest::keyClick(e, Qt::Key_Return);
    }
    // The grid's highlighted row shows the table's record.
    std::string highlighted() {
        // Column 0 holds the item code, so the result can be compared directly with at(). The
        // tests check both, since the grid's cursor and the table's record could drift apart.
        const QModelIndex i = grid().currentIndex();
        return i.isValid() ? cell(i.row(), 0).toStdString() : std::string("EOF");
    }
};

// Flattens each box to "kind:text", for example "warning:Nincs ilyen!", in the order shown.
// Comparing the whole vector also catches an unexpected second box.
std::vector<std::string> texts(const wz::ui::ScriptedMessageBoxes& boxes) {
    std::vector<std::string> out;
    for (const auto& b : boxes.shown) out.push_back(b.kind + ":" + b.text);
    return out;
}

// Runs the picker as another screen calls it; `act` gets the dialog once it is up and must
// close it. `shown` tells whether it came up at all.
std::string run(Install& in, const char* parameter,
                const std::function<void(ItemPickerDialog&)>& act, bool& shown) {
    // The timer has to be set before the picker is called, because that call blocks in the
    // dialog's own event loop until it closes. The zero timer then fires inside that loop, where
    // the dialog is the active modal widget.
    shown = false;
    QTimer::singleShot(0, [&] {
        if (auto* d = dynamic_cast<ItemPickerDialog*>(QApplication::activeModalWidget())) {
            shown = true;
            act(*d);
            // An action that did not close it fails the test instead of hanging it.
            if (d->isVisible()) {
                QTest::qFail("the picker stayed open", __FILE__, __LINE__);
                // qFail() records the failure but does not leave the function, so the dialog still
                // has to be closed for runItemPicker to return.
                d->reject();
            }
        }
    });
    std::string result = wz::masterdata::runItemPicker(in.session, in.state, parameter, nullptr);
    // If the picker returned at once, no event loop has run and the timer is still waiting. It
    // must fire here: its lambda holds references to act and shown, which would dangle if it ran
    // after this function had returned.
    QApplication::processEvents(); // the check above, when no dialog ran
    return result;
}

// Sends the key straight to the grid, whichever widget of the dialog has the focus.
void pressKey(ItemPickerDialog& d, Qt::Key key) {
    QTest::keyClick(&d.list().grid(), key);
}

} // namespace

// A slot with a _data partner runs once for each of its rows. Each run builds its own Install, so
// what one row does to the tables does not reach the next.
class ItemPickerDialogTest : public QObject {
    Q_OBJECT
private slots:
    // The order and position columns are compared just for the rows where the dialog comes up. An
    // empty result stands for the nine blanks.
    void startsWhereTheParameterSays_data() {
        QTest::addColumn<QString>("parameter");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("order");    // while the dialog is up
        QTest::addColumn<QString>("position"); // while the dialog is up
        QTest::addColumn<QString>("result");
        QTest::newRow("existing code") << "100000005" << false << ""
                                       << ""
                                       << "100000005";
        // The codes are 1, 3, 5 and 9 in the last digit, so 100000004 is missing and the list
        // opens on 100000005.
        QTest::newRow("missing code: next higher") << "100000004" << true << "cikk"
                                                   << "100000005"
                                                   << "";
        // With no code at or above the parameter, the table stands past the end and the grid has
        // no current row. Both are expected as "EOF".
        QTest::newRow("code past the last") << "100000099" << true << "cikk"
                                            << "EOF"
                                            << "";
        // ALFA BETA also begins with "alf" and comes first by name, but the second word passes
        // over it to ALFA ZETA.
        QTest::newRow("name, first word rule") << "alf zet" << true << "cikknev"
                                               << "100000005"
                                               << "";
        // The parameter is lower case while the stored name is ÁRAM KÉSZÜLÉK, so the accented
        // letter has to match across case too.
        QTest::newRow("name in lower case, accented") << "ár" << true << "cikknev"
                                                      << "100000003"
                                                      << "";
        QTest::newRow("name past the last") << "zzz" << true << "cikknev"
                                            << "EOF"
                                            << "";
        // Without a parameter the list opens in name order on its first item, ALFA BETA.
        QTest::newRow("no parameter") << "" << true << "cikknev"
                                      << "100000001"
                                      << "";
    }
    void startsWhereTheParameterSays() {
        QFETCH(QString, parameter);
        QFETCH(bool, shown);
        QFETCH(QString, order);
        QFETCH(QString, position);
        QFETCH(QString, result);
        Install in;
        wz::ui::ScriptedMessageBoxes boxes;
        // The caller's table is opened in ISO order before the picker runs. That is an order none
        // of the rows expects inside the dialog, so the last order check proves that it was put
        // back.
        store::Table& items = in.openItems("cikkiso");
        std::string seenOrder, seenAt, highlighted;
        bool hint = false;
        int italic = -1;
        bool up = false;
        // The temporary UTF-8 buffer lives until the end of this whole statement. It therefore
        // outlasts the run() call that reads the pointer.
        const std::string got = run(
            in, parameter.toUtf8().constData(),
            [&](ItemPickerDialog& d) {
                // Order, position and hint are gathered while the dialog is up, because the picker
                // restores the old order on its way out. They are compared after run(), since a
                // failing QCOMPARE in this lambda would leave just the lambda and skip the Escape.
                seenOrder = items.order();
                seenAt = at(items);
                auto& grid = d.list().grid();
                const QModelIndex i = grid.currentIndex();
                highlighted = i.isValid() ? grid.tableModel()
                                                .data(grid.tableModel().index(i.row(), 0))
                                                .toString()
                                                .toStdString()
                                          : "EOF";
                hint = !d.list().hintLabel()->isHidden();
                italic = grid.tableModel().orderColumn();
                pressKey(d, Qt::Key_Escape);
            },
            up);
        QCOMPARE(up, shown);
        // The lambda ends with Escape, so each row that showed the dialog expects blanks. A row
        // that did not show it expects the code itself.
        QCOMPARE(got, result.isEmpty() ? kBlanks : result.toStdString());
        if (shown) {
            QCOMPARE(QString::fromStdString(seenOrder), order);
            QCOMPARE(QString::fromStdString(seenAt), position);
            QCOMPARE(QString::fromStdString(highlighted), position);
            // The hint belongs to name order, and the order column the grid reports must match: 0
            // for the code, 2 for the name.
            QCOMPARE(hint, order == QLatin1String("cikknev"));
            QCOMPARE(italic, order == QLatin1String("cikk") ? 0 : 2);
        } else {
            QCOMPARE(at(items), result.toStdString()); // the caller reads the chosen item
        }
        // A name past the end is no search typed in: no message.
        QVERIFY(boxes.shown.empty());
        // Checked on both paths, the immediate return and the closed dialog.
        QCOMPARE(items.order(), std::string("cikkiso"));
        // The fund master the picker opened is closed again.
        QVERIFY(!in.session.find("oep"));
    }

    // Two ways to choose and two ways to leave. All four start from the same row, so the results
    // differ just by how the dialog was closed.
    void choosingAndLeaving_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("result");
        QTest::newRow("Enter") << "enter"
                               << "100000005";
        QTest::newRow("double click on the name") << "double"
                                                  << "100000005";
        QTest::newRow("Escape") << "escape"
                                << "";
        QTest::newRow("exit button") << "exit"
                                     << "";
    }
    void choosingAndLeaving() {
        QFETCH(QString, action);
        QFETCH(QString, result);
        Install in;
        wz::ui::ScriptedMessageBoxes boxes;
        store::Table& items = in.openItems("cikkiso");
        bool up = false;
        const std::string got = run(
            in, "",
            [&](ItemPickerDialog& d) {
                // Moving off the first row first shows that the result comes from the current row
                // and not from where the list opened.
                pressKey(d, Qt::Key_Down); // ALFA BETA -> ALFA ZETA
                auto& grid = d.list().grid();
                if (action == QLatin1String("enter")) {
                    pressKey(d, Qt::Key_Return);
                } else if (action == QLatin1String("double")) {
                    // As a user does it: the view wants the press of the first click first.
                    const QModelIndex name = grid.tableModel().index(1, 2);
                    // visualRect() gives a point inside the viewport just for a row that is
                    // scrolled into view, so this comes before the position is worked out.
                    grid.scrollTo(name);
                    const QPoint p = grid.visualRect(name).center();
                    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, p);
                    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, p);
                } else if (action == QLatin1String("escape")) {
                    pressKey(d, Qt::Key_Escape);
                } else {
                    d.exitButton()->click();
                }
            },
            up);
        QVERIFY(up);
        QCOMPARE(got, result.isEmpty() ? kBlanks : result.toStdString());
        // After a choice and after leaving alike: the record the user left, the old order.
        QCOMPARE(at(items), std::string("100000005"));
        QCOMPARE(items.order(), std::string("cikkiso"));
    }

    void listColumnsAndCursor() {
        wz::ui::ScriptedMessageBoxes boxes;
        Open o;
        auto& m = o.grid().tableModel();
        QStringList headers;
        // Just the first line of each caption is compared here, as the titles column carries its
        // position numbers on a second line. The star appears on the three columns that can set
        // the order.
        for (int c = 0; c < m.columnCount(); ++c)
            headers << m.headerData(c, Qt::Horizontal).toString().section(QLatin1Char('\n'), 0, 0);
        QCOMPARE(headers, QStringList({QStringLiteral("TTT  *"), QStringLiteral("ISO kód  *"),
                                       QStringLiteral("Megnevezés  *"),
                                       QStringLiteral("Kiszerelés"), QStringLiteral("Jogcímek")}));
        // The first three columns offer the order switch in their tooltip; packaging has no
        // tooltip, and the titles column is checked separately below.
        for (int c = 0; c < 4; ++c)
            QCOMPARE(m.headerData(c, Qt::Horizontal, Qt::ToolTipRole).toString(),
                     c < 3 ? QStringLiteral("Sorrend váltás: kattintás az oszlop nevére")
                           : QString());
        // The five title positions are numbered under the caption, and its tooltip names them
        // in the cells' order.
        const QString titles =
            m.headerData(4, Qt::Horizontal).toString().section(QLatin1Char('\n'), 1);
        QCOMPARE(titles, QStringLiteral("  1    2    3    4    5  "));
        const QString tip = m.headerData(4, Qt::Horizontal, Qt::ToolTipRole).toString();
        QVERIFY(tip.indexOf(QStringLiteral("1: Honv.")) < tip.indexOf(QStringLiteral("2: Kgy.")));
        QVERIFY(tip.indexOf(QStringLiteral("4: Eü.kiem.")) <
                tip.indexOf(QStringLiteral("5: Eü.em.")));
        // Defence first, Eü.emelt last.
        QCOMPARE(o.cell(0, 4),
                 QStringLiteral("  x  ") + QString(15, QLatin1Char(' ')) + QStringLiteral("  x  "));
        // Five positions of five characters make 25, and ALFA ZETA has no titles, so its cell is
        // all blanks. In row 0 the marks stand in positions 1 and 5, with 3 x 5 = 15 blanks
        // between them.
        QCOMPARE(o.cell(1, 4), QString(25, QLatin1Char(' ')));
        // Packaging and titles do not take the cursor, by mouse or by keyboard.
        o.grid().setCurrentIndex(m.index(1, 4));
        // The row of the request is accepted but its column is replaced: asking for row 1, column
        // 4 ends in row 1 on the name, column 2.
        QCOMPARE(o.grid().currentIndex().column(), 2);
        QCOMPARE(at(o.items), std::string("100000005"));
        // The name is the last column that takes the cursor, so the Right key has nowhere to go.
        QTest::keyClick(&o.grid(), Qt::Key_Right);
        QCOMPARE(o.grid().currentIndex().column(), 2);
    }

    // cursorColumn is also the column whose caption must be italic. For the packaging column the
    // click changes nothing, so the values of name order stay.
    void headerClickSwitchesOrder_data() {
        QTest::addColumn<int>("section");
        QTest::addColumn<QString>("order");
        QTest::addColumn<int>("cursorColumn");
        QTest::newRow("code") << 0 << "cikk" << 0;
        QTest::newRow("ISO") << 1 << "cikkiso" << 1;
        QTest::newRow("packaging: no order") << 3 << "cikknev" << 2;
    }
    void headerClickSwitchesOrder() {
        QFETCH(int, section);
        QFETCH(QString, order);
        QFETCH(int, cursorColumn);
        wz::ui::ScriptedMessageBoxes boxes;
        // Starts in name order on the last row, so an order switch that jumped back to the first
        // item would be noticed.
        Open o("gamma");
        const QString tip = QString::fromUtf8("Ha a beírt minta ?-lel kezdődik, az előfordulást "
                                              "nem csak a mező elejétől, hanem a mezőben bárhol "
                                              "keresi.");
        QVERIFY(!o.list().hintLabel()->isHidden());
        QCOMPARE(o.list().patternEdit()->toolTip(), tip);
        o.grid().setCurrentIndex(o.grid().tableModel().index(3, 2)); // GAMMA, name cell
        o.clickHeader(section);
        QCOMPARE(QString::fromStdString(o.items.order()), order);
        const bool byName = order == QLatin1String("cikknev");
        QCOMPARE(o.list().hintLabel()->isHidden(), !byName);
        // The tooltip explains the leading question mark, so it goes away together with the hint
        // when the order is not by name.
        QCOMPARE(o.list().patternEdit()->toolTip(), byName ? tip : QString());
        auto& m = o.grid().tableModel();
        // Exactly one of the three captions may be italic, which also proves that the old order
        // column lost its mark.
        for (int c = 0; c < 3; ++c)
            QCOMPARE(m.headerData(c, Qt::Horizontal, Qt::FontRole).value<QFont>().italic(),
                     c == cursorColumn);
        // The same item, now under the cursor in the clicked column.
        QCOMPARE(at(o.items), std::string("100000009"));
        // This holds in ISO order too, where GAMMA has no ISO code to be found by. The switch has
        // to keep the record itself, not look it up by the new key.
        QCOMPARE(o.highlighted(), std::string("100000009"));
        QCOMPARE(o.grid().currentIndex().column(), cursorColumn);
        // Back to name order: the hint comes back.
        o.clickHeader(2);
        QVERIFY(!o.list().hintLabel()->isHidden());
    }

    // The section is clicked first to set the order, then the pattern is searched. An empty box
    // means no message, and searchOn tells whether the button for the next match is offered.
    void searchField_data() {
        QTest::addColumn<int>("orderSection");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("position");
        QTest::addColumn<bool>("searchOn");
        QTest::newRow("name: beginning") << 2 << "gam"
                                         << ""
                                         << "100000009" << false;
        // Nothing follows GAMMA, so the search fails and the cursor stays on the item it started
        // from.
        QTest::newRow("name: after the last") << 2 << "ZZZ"
                                              << "Nincs ilyen!"
                                              << "100000001" << false;
        QTest::newRow("name: contains") << 2 << "?ZETA"
                                        << ""
                                        << "100000005" << true;
        // A search from the beginning ignores case, as "gam" finds GAMMA above, but the question
        // mark search compares letters as they are.
        QTest::newRow("name: contains is case-sensitive") << 2 << "?zeta"
                                                          << "Nincs ilyen!"
                                                          << "100000001" << false;
        QTest::newRow("code: exact") << 0 << "100000009"
                                     << ""
                                     << "100000009" << false;
        // The warning does not mean that the cursor stayed: it moves on to the next higher code,
        // 100000005.
        QTest::newRow("code: not exact, a higher one") << 0 << "100000004"
                                                       << "Nincs pontosan egyező TTT-kód!"
                                                       << "100000005" << false;
        // No code is higher, so unlike the row above the cursor stays on 100000001.
        QTest::newRow("code: not exact, none higher") << 0 << "999999999"
                                                      << "Nincs pontosan egyező TTT-kód!"
                                                      << "100000001" << false;
        // Seven characters are a beginning, not a whole code. The first code that starts with them
        // is taken without a warning, while a full nine-character code has to match exactly.
        QTest::newRow("code: a beginning") << 0 << "1000000"
                                           << ""
                                           << "100000001" << false;
        // One above the single ISO code in the table, so there is no higher one to move to.
        QTest::newRow("ISO: not exact, none higher") << 1 << "1234567890124"
                                                     << "Nincs pontosan egyező ISO-kód!"
                                                     << "100000001" << false;
        QTest::newRow("ISO: exact") << 1 << "1234567890123"
                                    << ""
                                    << "100000001" << false;
    }
    void searchField() {
        QFETCH(int, orderSection);
        QFETCH(QString, pattern);
        QFETCH(QString, box);
        QFETCH(QString, position);
        QFETCH(bool, searchOn);
        wz::ui::ScriptedMessageBoxes boxes;
        Open o;
        o.clickHeader(orderSection);
        // Fixes the starting record after the order click. The rows that expect 100000001 after a
        // failed search mean that this record was kept.
        QCOMPARE(at(o.items), std::string("100000001"));
        o.search(pattern);
        QCOMPARE(texts(boxes), box.isEmpty() ? std::vector<std::string>{}
                                             : std::vector{"warning:" + box.toStdString()});
        QCOMPARE(QString::fromStdString(at(o.items)), position);
        QCOMPARE(QString::fromStdString(o.highlighted()), position);
        QCOMPARE(o.list().searchOnButton()->isHidden(), !searchOn);
    }

    void searchOnUntilNoMore() {
        wz::ui::ScriptedMessageBoxes boxes;
        Open o;
        // The focus checks further down need an active window, as QApplication::focusWidget()
        // answers for the active one.
        wz::ui::test::activate(o.dialog.get());
        QPushButton* more = o.list().searchOnButton();
        QVERIFY(more->isHidden());
        // Both sizes are taken while the button is hidden, to be compared once it has appeared.
        const int fieldWidth = o.list().patternEdit()->width();
        const QSize windowSize = o.dialog->size();
        o.search(QStringLiteral("?ETA")); // ALFA BETA and ALFA ZETA
        QCOMPARE(at(o.items), std::string("100000001"));
        QVERIFY(!more->isHidden());
        // The button and the hint take the room kept for them: nothing else moves.
        QCOMPARE(o.list().patternEdit()->width(), fieldWidth);
        QCOMPARE(o.dialog->size(), windowSize);
        more->click();
        QCOMPARE(at(o.items), std::string("100000005"));
        QCOMPARE(o.highlighted(), std::string("100000005"));
        QVERIFY(boxes.shown.empty());
        // ÁRAM KÉSZÜLÉK and GAMMA follow and neither contains ETA. The search stops with a
        // message, keeps the last match and withdraws the button.
        more->click();
        QCOMPARE(texts(boxes), std::vector<std::string>{"warning:Nincs több!"});
        QCOMPARE(at(o.items), std::string("100000005"));
        QVERIFY(more->isHidden());
        // Escape in the field hides the button and gives the cursor to the list.
        o.search(QStringLiteral("?ETA"));
        // A new search finds a match again although the cursor already stood on the last one, so
        // the exhausted search leaves nothing behind.
        QVERIFY(!more->isHidden());
        // Puts the focus in the field explicitly, so that the check after Escape shows the key
        // moving it to the grid.
        o.list().patternEdit()->setFocus();
        QTest::keyClick(o.list().patternEdit(), Qt::Key_Escape);
        QVERIFY(more->isHidden());
        QCOMPARE(QApplication::focusWidget(), &o.grid());
        QVERIFY(o.dialog->isVisible()); // the Escape did not close the picker
    }

    // Row 0 is 100000001 and row 2 is 100000005, the third code. The third price is the gross
    // price less the support: 12 700 - 2 540 = 10 160.
    void panelsFollowTheRow_data() {
        QTest::addColumn<int>("row"); // in code order
        QTest::addColumn<QString>("far");
        QTest::addColumn<QString>("nettoFar");
        QTest::addColumn<QString>("terit");
        QTest::addColumn<bool>("fund");
        // 12 700 at 27 % is 10 000 net.
        QTest::newRow("in the fund master") << 0 << "12 700,00"
                                            << "10 000,00"
                                            << "10 160,00" << true;
        // VAT exempt: net equals gross.
        QTest::newRow("TAM, not in the fund master") << 2 << "1 000,00"
                                                     << "1 000,00"
                                                     << "1 000,00" << false;
    }
    void panelsFollowTheRow() {
        QFETCH(int, row);
        QFETCH(QString, far);
        QFETCH(QString, nettoFar);
        QFETCH(QString, terit);
        QFETCH(bool, fund);
        wz::ui::ScriptedMessageBoxes boxes;
        // The code parameter also puts the list in code order, which is what the row numbers count
        // in.
        Open o("100000009"); // starts on the last row, not in the fund master
        QVERIFY(o.dialog->fundPanel().isHidden());
        // Moving the grid's cursor is all the test does; the table and both panels have to follow
        // from that.
        o.grid().setCurrentIndex(o.grid().tableModel().index(row, 0));
        auto& d = o.dialog->detail();
        QCOMPARE(d.field("far")->text(), far);
        QCOMPARE(d.field("nettoFar")->text(), nettoFar);
        QCOMPARE(d.field("terit")->text(), terit);
        QVERIFY(d.field("far")->isReadOnly());
        auto& p = o.dialog->fundPanel();
        QCOMPARE(!p.isHidden(), fund);
        if (fund) {
            // The fund's own record, not the item's.
            QCOMPARE(p.field("far")->text(), QStringLiteral("13 000,00"));
            // 13 000 / 1.27 = 10 236.2204..., rounded to two decimals. The price below it is 13
            // 000 - 3 000 = 10 000.
            QCOMPARE(p.field("nettoFar")->text(), QStringLiteral("10 236,22"));
            QCOMPARE(p.field("terit")->text(), QStringLiteral("10 000,00"));
            QCOMPARE(p.field("cikknev")->text(), QStringLiteral("OEP ALFA"));
            // The item itself has both titles and the fund's record just the first, so the
            // unchecked second box shows which record was read.
            QVERIFY(p.flag("rhon")->isChecked());
            QVERIFY(!p.flag("r90")->isChecked());
            QStringList labels;
            for (QLabel* l : p.findChildren<QLabel*>()) labels << l->text();
            QVERIFY(labels.contains(QStringLiteral("Aktuális OEP adatok:")));
            QVERIFY(labels.contains(QStringLiteral(" Btto")));
        }
    }

    void printPreviewsTheItemList() {
        wz::ui::ScriptedMessageBoxes boxes;
        Open o;
        wz::ui::test::activate(o.dialog.get());
        QString previewTitle;
        // Set before the click, because the click does not return until the preview closes. The
        // timer fires in the preview's event loop, notes its title and closes it. Without a
        // preview the title stays empty and the comparison fails.
        QTimer::singleShot(0, [&] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                previewTitle = w->windowTitle();
                w->close();
            }
        });
        o.dialog->printButton()->click();
        QCOMPARE(previewTitle, QString::fromUtf8("Saját cikkek – ") +
                                   QDate::currentDate().toString(QStringLiteral("yyyy.MM.dd")));
        // The preview had taken over as the active window, so the dialog is activated again before
        // asking where the focus is.
        wz::ui::test::activate(o.dialog.get());
        QCOMPARE(QApplication::focusWidget(), &o.grid());
    }
};

// The test class is declared in a .cpp, so the moc output has to be included after it for its
// slots and meta-object to be defined.
WZ_QTEST_MAIN(ItemPickerDialogTest)
#include "item_picker_dialog_test.moc"
