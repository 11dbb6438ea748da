// The item master choice of prescription entry: the list it offers, choosing an archived copy or
// the current master with Enter, Escape, and the missing or empty archive directory.
#ifndef Q_MOC_RUN
#include "core/store/session.h"
#include "items_fixture.h"
#endif
#include "masterdata/screens/item_master_choice_dialog.h"
#include "qt_test_main.h"
#include "support/scripted_message_boxes.h"
#include "ui_test_support.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QTimer>
#include <filesystem>

using wz::masterdata::ItemMasterChoiceDialog;
using wz::masterdata::test::Install;
using wz::ui::ShownBox;
namespace store = wz::store;

namespace {

// The organisation's item master holds 111111111; each archived copy one item of its own.
struct Archive : Install {
    // Initialised after the base class, so the temporary directory already exists. D123456 is the
    // organisation's own data directory, where the choice looks for ARHCIK.
    std::string arhcik = dir.mkdir("D123456/ARHCIK");
    Archive() {
        addItem({"111111111", "AKTUALIS"});
        for (auto [name, code] :
             {std::pair{"CIKK_2024_12", "202412000"}, std::pair{"CIKK_2025_01", "202501000"}}) {
            const std::string file = arhcik + "/" + name + ".dbf";
            // An archived copy has the same structure as the current master, so it is created from
            // the definition of `cikkek` under another file name.
            wz::core::createTable(wz::core::tableDefn("cikkek"), file);
            // The session lasts for one pass of the loop, so filling the copies leaves nothing
            // open in the session with which a test starts.
            store::Session w;
            store::Table& t = w.open(file);
            t.appendBlank();
            t.replace("cikk", std::string(code));
        }
    }
};

// What the box showed when it opened, and the key the user then pressed on a row.
struct Seen {
    // The defaults also serve as the answer for a box that never came up: rows stays empty, and
    // missingOrEmptyArchive relies on that.
    bool frameless = false;
    QString caption;
    QString header;
    QStringList rows;
    bool stillOpen = false;
};

// Runs the choice; once the box is up, moves to `row` and presses `key` there.
std::string choose(store::Session& s, wz::core::RunState& state, std::string_view current, int row,
                   Qt::Key key, Seen& seen) {
    // Queued before the choice is started, because runItemMasterChoice does not return until the
    // box is closed; the timer fires inside the box's own event loop.
    QTimer::singleShot(0, [&] {
        auto* box = dynamic_cast<ItemMasterChoiceDialog*>(QApplication::activeModalWidget());
        if (!box) return;
        seen.frameless = box->windowFlags().testFlag(Qt::FramelessWindowHint);
        // The label is looked up by object name. If it is missing, the caption stays empty and the
        // comparison in the test fails, instead of the helper reading a null pointer.
        if (auto* l = box->findChild<QLabel*>(QStringLiteral("caption"))) seen.caption = l->text();
        QTableWidget* list = box->list();
        seen.header = list->horizontalHeaderItem(0)->text();
        for (int i = 0; i < list->rowCount(); ++i) seen.rows << list->item(i, 0)->text();
        wz::ui::test::activate(box);
        list->setFocus();
        // Steps are counted from the row on which the box opens. Row 0 sends no Down at all, so
        // the test of the current master relies on the first row being current at the start.
        for (int i = 0; i < row; ++i) QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, key);
        // A key the box ignored must not leave the test waiting.
        seen.stillOpen = box->isVisible();
        // The state is recorded before the forced reject, so the test can still tell that the key
        // itself did not close the box.
        if (seen.stillOpen) box->reject();
    });
    return wz::masterdata::runItemMasterChoice(s, state, current);
}

// The file behind `cikkek` is recognised by its content: each table of the fixture holds a single
// item with a code of its own, so the first code tells which one is open under that name.
std::string firstCode(store::Session& s) {
    store::Table& t = s.table("cikkek");
    t.goTop();
    return t.trimmed("cikk");
}

} // namespace

class ItemMasterChoiceDialogTest : public QObject {
    Q_OBJECT
private slots:
    void enterChoosesTheRow_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("boxTitle");
        QTest::addColumn<QString>("boxText");
        QTest::addColumn<QString>("code"); // of the item master now under `cikkek`
        // Row 0 is the current master and the archived copies follow by name, so row 2 is
        // CIKK_2025_01. The copy in use at the start is CIKK_2024_12, so both cases are a real
        // change of table.
        QTest::newRow("an archived copy") << 2 << "CIKK_2025_01"
                                          << "Cikktörzs átállítva"
                                          << "CIKK_2025_01"
                                          << "202501000";
        QTest::newRow("back to the current master") << 0 << "CIKKEK"
                                                    << "Cikktörzs visszaállítva"
                                                    << "CIKKEK (aktuális törzs)"
                                                    << "111111111";
    }
    void enterChoosesTheRow() {
        QFETCH(int, row);
        QFETCH(QString, result);
        QFETCH(QString, boxTitle);
        QFETCH(QString, boxText);
        QFETCH(QString, code);
        Archive in;
        wz::core::RunState state = in.state();
        store::Session s;
        // Prescription entry has an archived copy in use before it asks.
        s.open(in.arhcik + "/CIKK_2024_12.dbf", store::openOptions("cikkek", "cikk"));
        wz::ui::ScriptedMessageBoxes boxes;
        Seen seen;
        const std::string got = choose(s, state, "CIKK_2024_12", row, Qt::Key_Return, seen);
        QVERIFY(!seen.stillOpen);
        QVERIFY(seen.frameless);
        QCOMPARE(seen.caption, QString::fromUtf8("Hazsnálandó cikktörzs választása   ( Enter ) "));
        QCOMPARE(seen.header, QString::fromUtf8("Korábbi cikktörzsek"));
        // The list shows file names with their extension, while the result and the message give
        // the name without it; for the current master the result is "CIKKEK" and not the text of
        // its row.
        QCOMPARE(seen.rows, (QStringList{QString::fromUtf8("Aktuális havi törzs"),
                                         QStringLiteral("CIKK_2024_12.dbf"),
                                         QStringLiteral("CIKK_2025_01.dbf")}));
        QCOMPARE(QString::fromStdString(got), result);
        QCOMPARE(boxes.shown, (std::vector<ShownBox>{
                                  {"information", boxTitle.toStdString(), boxText.toStdString()}}));
        // The table opened in place of the old one must have the order by code again, since
        // callers go on using `cikkek` as before.
        QCOMPARE(s.table("cikkek").order(), std::string("cikk"));
        QCOMPARE(QString::fromStdString(firstCode(s)), code);
    }

    void escapeChangesNothing() {
        Archive in;
        wz::core::RunState state = in.state();
        store::Session s;
        s.open(in.arhcik + "/CIKK_2024_12.dbf", store::openOptions("cikkek", "cikk"));
        wz::ui::ScriptedMessageBoxes boxes;
        Seen seen;
        // The cursor is moved to another copy before Escape, so a dialog that took the highlighted
        // row would return CIKK_2025_01 here. The name passed in must come back instead.
        QCOMPARE(choose(s, state, "CIKK_2024_12", 2, Qt::Key_Escape, seen),
                 std::string("CIKK_2024_12"));
        QVERIFY(!seen.stillOpen);
        // The three rows prove that the box was really up: stillOpen is false by default, so the
        // check before this one would also pass if no box had appeared.
        QCOMPARE(seen.rows.size(), 3);
        QVERIFY(boxes.shown.empty());
        QCOMPARE(firstCode(s), std::string("202412000"));
    }

    void missingOrEmptyArchive_data() {
        QTest::addColumn<bool>("directory");
        QTest::addColumn<QString>("text");
        QTest::newRow("no ARHCIK") << false << " könyvtár nem található!";
        QTest::newRow("ARHCIK without tables") << true << "Korábbi cikktörzs nem található!";
    }
    void missingOrEmptyArchive() {
        QFETCH(bool, directory);
        QFETCH(QString, text);
        Install in;
        in.addItem({"111111111"});
        if (directory) {
            in.dir.mkdir("D123456/ARHCIK");
            // A file that is not a table makes the directory non-empty, so the choice has to look
            // for tables and not just for any entry.
            std::FILE* f = std::fopen((in.org + "/ARHCIK/olvass.txt").c_str(), "w");
            std::fclose(f);
        }
        wz::core::RunState state = in.state();
        store::Session s;
        s.open(in.items(), store::openOptions("cikkek", "cikk"));
        wz::ui::ScriptedMessageBoxes boxes;
        Seen seen;
        QCOMPARE(choose(s, state, "CIKKEK", 1, Qt::Key_Return, seen), std::string("CIKKEK"));
        QVERIFY(seen.rows.isEmpty()); // no list was offered
        // The message for a missing directory starts with its path. The parts are joined with
        // nothing added: aktdata must end in its own separator, and the blank before "könyvtár"
        // comes from the test data.
        const std::string expected =
            directory ? text.toStdString() : state.aktdata + "ARHCIK" + text.toStdString();
        QCOMPARE(boxes.shown, (std::vector<ShownBox>{{"error", "HIBA", expected}}));
        // A failed choice must not cost the caller the item master already in use.
        QVERIFY(s.isOpen("cikkek"));
    }
};

WZ_QTEST_MAIN(ItemMasterChoiceDialogTest)
#include "item_master_choice_dialog_test.moc"
