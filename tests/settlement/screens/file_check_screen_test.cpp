// The file check screen and its two editors with the scripted message boxes: choosing a file,
// loading it into the matching editor, moving to an item, editing and saving back.
#ifndef Q_MOC_RUN
#include "core/platform/files.h"
#include "core/rules/run_state.h"
#include "core/store/io/fault_file.h"
#include "core/store/store_error.h"
#include "support/temp_dir.h"
#endif
#include "legibility.h"
#include "qt_test_main.h"
#include "settlement/screens/file_check_editors.h"
#include "settlement/screens/file_check_screen.h"
#include "support/scripted_file_chooser.h"
#include "support/scripted_message_boxes.h"
#include "ui_test_support.h"

#include <QAbstractItemModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <fstream>
#include <functional>

using wz::settlement::FileCheckScreen;
using wz::settlement::HeaderEditor;
using wz::settlement::ItemEditor;
using wz::ui::ShownBox;

namespace {

// The header is 51 characters long: positions 9 to 14 hold 123456, 23 to 38 the two dates, 39 to
// 48 the ten digits 0000000007 and 49 to 50 the closing 00. The header test depends on these
// places. Field 3 shows 3456, which are positions 11 to 14, and typing over field 8 changes 39 to
// 48 alone.
const std::string kHeader = "QZ1704.00123456010000032025010120250131000000000700";

// An item line of the 382-character layout: prescription code and support where they belong.
std::string itemLine(const std::string& venyazon, const std::string& tbft) {
    // Both values overwrite zeros in place, so the line stays 382 characters and a record with its
    // line end is 384 bytes. The amount is padded on the left to 12: the 11 characters of "
    // 1234.56" gain one space. `tbft` must not be longer than 12, because the unsigned subtraction
    // would wrap round.
    std::string line(382, '0');
    line.replace(49, venyazon.size(), venyazon);
    line.replace(218, 12, std::string(12 - tbft.size(), ' ') + tbft);
    return line + "\r\n";
}

// Counts the grid's rows, which is not quite the number of records in the file: a damaged file
// shows one more row as a marker.
int rows(const ItemEditor* editor) {
    return editor->grid()->model()->rowCount();
}
// Zero-based, while the position label and the item number box count from 1: row 2 is "3 / 3".
int currentRow(const ItemEditor* editor) {
    return editor->grid()->currentIndex().row();
}
// Reads the model's display text, so it sees what the user sees, padding spaces included.
QString cell(const ItemEditor* editor, int row, int column) {
    return editor->grid()->model()->index(row, column).data().toString();
}

// The colour the grid shows below its last row, as painted.
QColor gridBackground(ItemEditor* editor) {
    // The point lies 3 pixels inside the viewport's lower right corner, so it shows background
    // only while the rows end above it. It is mapped into the editor's coordinates because the
    // picture is taken of the whole editor.
    QWidget* viewport = editor->grid()->viewport();
    const QPoint corner = viewport->mapTo(editor, viewport->rect().bottomRight() - QPoint(3, 3));
    return editor->grab().toImage().pixelColor(corner);
}

// Goes to a cell, opens it with F2 as a user does (once editable, reaching it opens it too), types
// over it and leaves it with `end` (Enter keeps the text, Esc gives it up). False when the cell did
// not open.
bool typeIntoCell(ItemEditor* editor, int row, int column, const QString& text, Qt::Key end) {
    // The steps follow a user's: the current cell first, then the focus, then F2. In a read-only
    // grid no cell editor appears, and the function returns false before anything is typed.
    QTableView* grid = editor->grid();
    grid->setCurrentIndex(grid->model()->index(row, column));
    grid->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(grid, Qt::Key_F2);
    // The cell's line edit is found through the keyboard focus. Its parent must be the grid's
    // viewport, otherwise another line edit of the screen, such as the item number, could be taken
    // for it and typed into.
    auto* box = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (!box || box->parentWidget() != grid->viewport()) return false;
    wz::ui::test::typeOver(box, text);
    QTest::keyClick(box, end);
    // Qt's item delegates commit an Enter through a queued call, so pending events are run before
    // the caller reads the cell or presses save.
    QApplication::processEvents();
    return true;
}

// A folder tree of its own for each test, removed from the tests' shared concerns: `write` puts
// files into the folder `tb_path` names. It is declared before the screen in each test because the
// screen works on its `state`.
struct Fixture {
    wz::test::TempDir dir;
    wz::core::RunState state;
    Fixture() {
        state.fokonyvtar = dir.mkdir("main");
        // The trailing slash is part of the value: a file name is appended to `tb_path` directly,
        // while `fokonyvtar` has none and takes "/fejmod.txt".
        state.tb_path = dir.mkdir("main/tbfelad") + "/";
        state.pecset6 = false;
    }
    // Returns the full path of the written file, ready to be handed to the scripted chooser or
    // compared with a window title.
    std::string write(const std::string& name, const std::string& bytes) const {
        return dir.write("main/tbfelad/" + name, bytes).string();
    }
};

} // namespace

// Each test scripts the file chooser, presses the choose button and, for a file that is accepted,
// the OK button. The last constructor argument receives the editor that OK opens. Most of these
// callbacks work the editor directly without running its modal loop, so the click returns when the
// callback does. The scripted boxes and chooser are not passed to the screen; they take effect by
// existing, so they are created before it is used.
class FileCheckScreenTest : public QObject {
    Q_OBJECT
private slots:
    void notASettlementFileIsRefused() {
        Fixture f;
        wz::ui::ScriptedMessageBoxes boxes;
        const std::string other = f.write("valami.txt", "x");
        wz::ui::ScriptedFileChooser files;
        files.choose(other);
        FileCheckScreen screen(f.state, nullptr);
        screen.show();
        screen.chooseButton()->click();
        // The chooser must start in the settlement folder, and the path is compared with its
        // trailing slash.
        QCOMPARE(files.requests().at(0).request.folder.string(), f.state.tb_path);
        // QCOMPARE leaves the test function on a mismatch, so the index on the next line is
        // reached only when there is a box.
        QCOMPARE(boxes.shown.size(), size_t(1));
        QCOMPARE(boxes.shown[0], (ShownBox{"warning", other, "Ez nem TB adatfile!"}));
        // A refused file leaves no trace: no path is shown and OK stays disabled, but the screen
        // remains open for another choice.
        QVERIFY(!screen.okButton()->isEnabled());
        QVERIFY(screen.pathLabel()->text().isEmpty());
        QVERIFY(screen.isVisible());
    }

    void choosingNothingClosesTheScreen() {
        Fixture f;
        // No path is scripted, so the request comes back without a file. The screen then closes as
        // rejected instead of waiting for a second try.
        wz::ui::ScriptedFileChooser files; // cancelled
        FileCheckScreen screen(f.state, nullptr);
        screen.show();
        screen.chooseButton()->click();
        QVERIFY(!screen.isVisible());
        QCOMPARE(screen.result(), int(QDialog::Rejected));
    }

    void headerIsEditedAndSavedBack() {
        Fixture f;
        wz::ui::ScriptedMessageBoxes boxes;
        // The header line is followed by a line end and the closing 1A byte. Both must survive the
        // save, which the byte comparison at the end checks.
        const std::string path = f.write("FEJ01401.TXT", kHeader + "\r\n\x1A");
        bool opened = false;
        wz::ui::ScriptedFileChooser files;
        files.choose(path);
        // A failed check in this callback leaves only the callback, not the test. `opened` is set
        // after the cast has succeeded, so a callback that never ran or got the wrong editor is
        // also caught after the click.
        FileCheckScreen screen(f.state, nullptr, [&](wz::ui::Screen& d) {
            auto* editor = dynamic_cast<HeaderEditor*>(&d);
            QVERIFY(editor);
            opened = true;
            QCOMPARE(editor->windowTitle(), QString::fromStdString(path));
            QCOMPARE(editor->field(3)->text(), QStringLiteral("3456"));
            QVERIFY(editor->field(0)->isReadOnly());
            // The editor opens read-only. Saving becomes possible with "Módosít" and is switched
            // off again once the save is done.
            QVERIFY(!editor->saveButton()->isEnabled());
            editor->show();
            wz::ui::test::keepPicture(editor, QStringLiteral("ellen_fej"));
            editor->modifyButton()->click();
            QVERIFY(editor->saveButton()->isEnabled());
            // Field 8 takes all ten characters. A shorter text would leave open how the field is
            // filled up, which this test does not look at.
            wz::ui::test::typeOver(editor->field(8), QStringLiteral("0000000099"));
            editor->saveButton()->click();
            QVERIFY(!editor->saveButton()->isEnabled());
            QVERIFY(editor->isVisible()); // stays open after a save
        });
        screen.show();
        screen.chooseButton()->click();
        // For FEJ01401.TXT the label shows month 01 and dekád 4, the digits that follow FEJ in the
        // name.
        QCOMPARE(screen.periodLabel()->text(), QString::fromUtf8("01. hónap / 4.dekád"));
        QVERIFY(screen.okButton()->isEnabled());
        screen.okButton()->click();
        QVERIFY(opened);
        // Expected are the first 39 characters unchanged, the ten typed ones, then the old 00,
        // line end and 1A. A save that shifted or trimmed the record would differ here.
        QCOMPARE(wz::core::readFileBytes(path),
                 kHeader.substr(0, 39) + "0000000099" + "00\r\n\x1A");
        QCOMPARE(boxes.shown.back(),
                 (ShownBox{"information", "Rendben", "A jelentés fejadatok módosultak."}));
        // The save also leaves a copy of the changed header in the main folder, identical to the
        // checked file.
        QCOMPARE(wz::core::readFileBytes(f.state.fokonyvtar + "/fejmod.txt"),
                 wz::core::readFileBytes(path));
    }

    void itemsAreBrowsedEditedAndSavedBack() {
        Fixture f;
        wz::ui::ScriptedMessageBoxes boxes;
        // The three amounts are chosen for the total: 1234.56 and -0.56 give 1234.00, while
        // counting the 99 line as well would give 1334.00.
        const std::string original = itemLine("21", "    1234.56") + itemLine("99", "     100.00") +
                                     itemLine("22", "      -0.56") + "\x1A";
        const std::string path = f.write("FRG01401.TXT", original);
        bool opened = false;
        wz::ui::ScriptedFileChooser files;
        files.choose(path);
        FileCheckScreen screen(f.state, nullptr, [&](wz::ui::Screen& d) {
            auto* editor = dynamic_cast<ItemEditor*>(&d);
            QVERIFY(editor);
            opened = true;
            editor->show();
            QCOMPARE(rows(editor), 3);
            wz::ui::test::keepPicture(editor, QStringLiteral("ellen_frg"));
            // The total 1 234,00 shows that the line with code 99 is left out and that a negative
            // amount is subtracted.
            QCOMPARE(editor->supportTotal()->text(), QString::fromUtf8("1 234,00"));
            QCOMPARE(editor->position()->text(), QStringLiteral("1 / 3"));
            QCOMPARE(cell(editor, 0, 9).left(2), QStringLiteral("21"));

            // Moving between records, with the keys and by the item number.
            editor->grid()->setFocus(Qt::OtherFocusReason);
            // The position label must follow the grid's own keyboard movement, not only the item
            // number box.
            QTest::keyClick(editor->grid(), Qt::Key_Down);
            QCOMPARE(editor->position()->text(), QStringLiteral("2 / 3"));
            // Item number 3 is row 2. Number 4 is beyond the last item, so it brings a warning and
            // the current row stays where it was.
            wz::ui::test::retype(editor->itemNumber(), QStringLiteral("3"));
            QCOMPARE(currentRow(editor), 2);
            QCOMPARE(editor->position()->text(), QStringLiteral("3 / 3"));
            wz::ui::test::retype(editor->itemNumber(), QStringLiteral("4"));
            QCOMPARE(boxes.shown.back(),
                     (ShownBox{"warning", "Hiba",
                               "A megadott sorszámú tétel nem található a lemezen !"}));
            QCOMPARE(currentRow(editor), 2);

            // Read-only until "Módosít": F2 opens nothing.
            QCOMPARE(editor->grid()->editTriggers(), QAbstractItemView::NoEditTriggers);
            QVERIFY(!typeIntoCell(editor, 1, 27, QStringLiteral("     999.00"), Qt::Key_Return));
            editor->modifyButton()->click();
            // "Módosít" has two visible effects, checked together: the grid accepts editing and
            // its background turns yellow. Saving takes both back.
            QVERIFY(editor->grid()->editTriggers() != QAbstractItemView::NoEditTriggers);
            QCOMPARE(gridBackground(editor), QColor(Qt::yellow));
            // Esc in the cell gives the typing up; Enter keeps it.
            QVERIFY(typeIntoCell(editor, 0, 27, QStringLiteral("     999.00"), Qt::Key_Escape));
            QCOMPARE(cell(editor, 0, 27), QStringLiteral("     1234.56"));
            // The typed text is 11 characters and the field holds 12. Before the save the cell
            // shows exactly what was typed; after it, the value has one space added on the right.
            QVERIFY(typeIntoCell(editor, 1, 27, QStringLiteral("     200.00"), Qt::Key_Return));
            QCOMPARE(cell(editor, 1, 27), QStringLiteral("     200.00"));
            editor->saveButton()->click();
            QCOMPARE(editor->grid()->editTriggers(), QAbstractItemView::NoEditTriggers);
            QCOMPARE(gridBackground(editor), QColor(Qt::white));
            QVERIFY(editor->isVisible());
            // The grid shows what the file now holds, at the field's width.
            QCOMPARE(cell(editor, 1, 27), QStringLiteral("     200.00 "));

            // The button is a toggle: a second press must bring back the plain layout at exactly
            // 800 pixels.
            editor->wideButton()->click();
            QVERIFY(editor->wide());
            editor->wideButton()->click();
            QVERIFY(!editor->wide());
            QCOMPARE(editor->width(), 800);
        });
        // The program's menu, which the check opens from, has a style sheet of its own.
        screen.setStyleSheet(QStringLiteral("QLabel { color: black; }"));
        screen.show();
        screen.chooseButton()->click();
        screen.okButton()->click();
        QVERIFY(opened);
        // Exactly the typed field changed.
        std::string expected = original;
        // The second record starts at 384, which is 382 characters and the line end, and its
        // amount lies 218 further on, at byte 602. The given-up typing in the first record must
        // leave no change.
        expected.replace(384 + 218, 12, "     200.00 ");
        QCOMPARE(wz::core::readFileBytes(path), expected);
        QCOMPARE(boxes.shown.back(),
                 (ShownBox{"information", "Rendben", "A jelentés tételadatok módosultak."}));
    }

    void aDamagedItemFileCannotBeSaved() {
        Fixture f;
        wz::ui::ScriptedMessageBoxes boxes;
        // Both records have their full length; only the closing byte is lacking. The load reports
        // this as record 3, one past the two real ones, and shows it as a third row.
        const std::string bytes = itemLine("21", "1") + itemLine("21", "2");
        const std::string path = f.write("FRG01401.TXT", bytes); // no closing 1A
        bool closed = false;
        wz::ui::ScriptedFileChooser files;
        files.choose(path);
        FileCheckScreen screen(f.state, nullptr, [&](wz::ui::Screen& d) {
            auto* editor = dynamic_cast<ItemEditor*>(&d);
            QVERIFY(editor);
            editor->show();
            QCOMPARE(rows(editor), 3); // with the marker record
            QCOMPARE(cell(editor, 2, 0), QString::fromUtf8("Hibás   "));
            // Pressed without "Módosít". In Qt, click() does nothing on a disabled button, so the
            // closing editor shows that the button was active and that the save itself refused the
            // file.
            editor->saveButton()->click();
            closed = !editor->isVisible();
        });
        screen.show();
        screen.chooseButton()->click();
        screen.okButton()->click();
        QCOMPARE(boxes.shown.at(0).title, std::string("Hibás rekord:     3"));
        // The save ends with its own message about the record length, and the bytes on the disk
        // are compared to prove that nothing was written.
        QCOMPARE(boxes.shown.back().title, std::string("Rekordhossz eltérés !"));
        QVERIFY(closed);
        QCOMPARE(wz::core::readFileBytes(path), bytes);
    }

    // "Rögzít" on a disk that has gone away: the editor and the check close and hand the store's
    // error on (the program's error box), the checked file stays as it was.
    void aSaveOnAVanishedDiskClosesTheCheckAndKeepsTheFile() {
        // `edit` carries the steps that differ between the two editors. The casts to references
        // throw when the wrong editor is opened, so a mix-up cannot pass unnoticed.
        struct Case {
            const char* file;
            std::string bytes;
            std::function<void(wz::ui::Screen&)> edit; // after "Módosít"
        };
        const std::vector<Case> cases = {
            {"FEJ01401.TXT", kHeader + "\r\n\x1A",
             [](wz::ui::Screen& d) {
                 auto& editor = dynamic_cast<HeaderEditor&>(d);
                 editor.modifyButton()->click();
                 wz::ui::test::typeOver(editor.field(8), QStringLiteral("0000000099"));
                 editor.saveButton()->click();
             }},
            {"FRG01401.TXT", itemLine("21", "1") + "\x1A",
             [](wz::ui::Screen& d) {
                 auto& editor = dynamic_cast<ItemEditor&>(d);
                 editor.modifyButton()->click();
                 typeIntoCell(&editor, 0, 27, QStringLiteral("2"), Qt::Key_Return);
                 editor.saveButton()->click();
             }},
        };
        for (const auto& c : cases) {
            Fixture f;
            wz::ui::ScriptedMessageBoxes boxes;
            // The file is written before the faults are installed, so that only the work of the
            // screens meets them.
            const std::string path = f.write(c.file, c.bytes);
            wz::ui::ScriptedFileChooser files;
            files.choose(path);
            wz::store::FaultPlan plan;
            plan.failWrite = 1;
            plan.sticky = true;
            wz::store::FaultInjector faults(plan);
            // Declared after the injector it refers to, so it is destroyed first. It stays in
            // force for the rest of this turn of the loop.
            wz::store::ScopedFileSystem scoped(faults);
            bool editorClosed = false;
            FileCheckScreen screen(f.state, nullptr, [&](wz::ui::Screen& d) {
                // Queued before run(), which blocks in the modal loop; the edit then happens
                // inside that loop, as a user's would.
                QTimer::singleShot(0, &d, [&] {
                    c.edit(d);
                    // If the save raised no error, the editor would stay open and the test would
                    // hang. Closing it here lets run() return, and the missing error fails the
                    // checks below.
                    if (d.isVisible()) d.done(QDialog::Accepted); // fails below
                });
                try {
                    d.run();
                } catch (...) {
                    // Visibility is read while the error passes through: the editor must already
                    // be closed by then. Rethrowing hands the error to the check screen, which
                    // must pass it on in turn.
                    editorClosed = !d.isVisible();
                    throw;
                }
            });
            QTimer::singleShot(0, &screen, [&] {
                screen.chooseButton()->click();
                // This click returns only when the editor's nested loop has ended, so the line
                // after it sees the final state of the check screen.
                screen.okButton()->click();
                if (screen.isVisible()) screen.done(QDialog::Accepted); // fails below
            });
            bool caught = false;
            try {
                screen.run();
            } catch (const wz::store::StoreError& e) {
                // Only an input/output error counts. A store error with another code leaves
                // `caught` false.
                caught = e.code() == wz::store::ErrorCode::Io;
            }
            QVERIFY2(caught, c.file);
            QVERIFY2(editorClosed, c.file);
            QVERIFY(!screen.isVisible());
            QCOMPARE(wz::core::readFileBytes(path), c.bytes);
        }
    }

    void aMissingFileIsReported() {
        Fixture f;
        wz::ui::ScriptedMessageBoxes boxes;
        // The path is built but nothing is written there. Choosing it is accepted; the absence
        // shows only when OK tries to load the file.
        const std::string path = f.state.tb_path + "FEJ01401.TXT";
        bool opened = false;
        wz::ui::ScriptedFileChooser files;
        files.choose(path);
        FileCheckScreen screen(f.state, nullptr, [&](wz::ui::Screen&) { opened = true; });
        screen.show();
        screen.chooseButton()->click();
        screen.okButton()->click();
        // The message comes instead of an editor, and the screen stays open so that another file
        // can be chosen.
        QVERIFY(!opened);
        QCOMPARE(boxes.shown.at(0),
                 (ShownBox{"warning", "Hiba", "Hiányzik a " + path + " állomány!"}));
        QVERIFY(screen.isVisible());
    }
};

WZ_QTEST_MAIN(FileCheckScreenTest)
#include "file_check_screen_test.moc"
