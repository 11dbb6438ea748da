// The restore screen over a tiny installation with three backups of a Wednesday: the list and
// its details, a restore and the end of the run it asks for, the marks and the deletions.
#ifndef Q_MOC_RUN
#include "core/platform/files.h"
#include "core/store/store_error.h"
#include "service/backup_naming.h"
#include "service/backup_run.h"
#include "service/service_fixture.h"
#include "support/scripted_messages.h"
#endif
#include "qt_test_main.h"
#include "service/screens/restore_screen.h"
#include "support/scripted_message_boxes.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>

using wz::service::RestoreScreen;
using wz::ui::ShownBox;
namespace fs = std::filesystem;

namespace {

// Exercises RestoreScreen on backups made by the real runBackup, so listing, restoring and
// deleting work on genuine backup folders. Fixture owns the installation, the volumes and the
// session that the screen uses, and so has to outlive it. listed() takes the user's path, choosing
// the day and pressing the list button, and the tests for restoring, marking and incomplete
// backups go on from there. Questions are answered from the scripted boxes, so an answer must be
// set before the click that asks.
struct Fixture {
    wz::service::test::Installation inst;
    wz::core::FolderVolumes volumes{{}};
    wz::store::Session session;
    Fixture() {
        wz::test::ScriptedMessages m;
        // The times differ by one second, 14:30:00 to 14:30:02, and the notes carry the same
        // number, so each backup has a folder and a list row that can be told apart.
        for (int s = 0; s < 3; ++s) {
            wz::service::BackupRequest r;
            r.mainDir = inst.main;
            r.dayFolder = fs::path(inst.main) / "SZE";
            r.day = wz::core::Date(2025, 1, 15);
            r.time = {14, 30, s};
            r.note = "mentés " + std::to_string(s);
            wz::service::runBackup(r, m);
        }
    }
    // Opens the screen on Wednesday's list.
    std::unique_ptr<RestoreScreen> listed() {
        // Days count from Monday as 0, so 2 is Wednesday, the SZE folder filled above.
        auto s = std::make_unique<RestoreScreen>(session, inst.main, "C:", volumes);
        s->dayChoice(2)->click();
        s->listButton()->click();
        return s;
    }
};

} // namespace

class RestoreScreenTest : public QObject {
    Q_OBJECT
private slots:
    void opensChoosingAndListsADay() {
        Fixture f;
        wz::ui::ScriptedMessageBoxes boxes;
        RestoreScreen s(f.session, f.inst.main, "C:", f.volumes);
        QCOMPARE(s.windowTitle(), QString::fromUtf8("Adatok visszaállítása"));
        QVERIFY(s.internalChoice()->isChecked());
        QVERIFY(s.dayChoice(0)->isChecked());
        QVERIFY(!s.deviceButton()->isEnabled());
        QVERIFY(!s.restoreButton()->isEnabled());
        QVERIFY(s.backupList()->isHidden());
        // Monday has no backups
        s.listButton()->click();
        QCOMPARE(boxes.shown.size(), size_t(1));
        QCOMPARE(boxes.shown[0],
                 (ShownBox{"error", "HIBA", f.inst.main + "/HET mentés nem található!"}));
        s.dayChoice(2)->click();
        s.listButton()->click();
        QCOMPARE(s.backupList()->rowCount(), 3);
        // Column 2 holds the check marks and stays hidden until marking starts.
        QVERIFY(s.backupList()->isColumnHidden(2));
        QVERIFY(s.restoreButton()->isEnabled());
        // The screen itself was never shown, so isVisible() would be false for all its children;
        // isVisibleTo() asks whether the label would appear along with it.
        QVERIFY(s.hintLabel()->isVisibleTo(&s));
        int row = 0;
        // Finds the row by its text, so the test does not depend on the sort order. Without a
        // match row ends as 3, and the check after the loop stops the test before item() is asked
        // for a row that is not there.
        for (; row < 3; ++row)
            if (s.backupList()->item(row, 0)->text() == QStringLiteral("2025.01.15  14:30:01"))
                break;
        QVERIFY(row < 3);
        s.backupList()->setCurrentCell(row, 0);
        QCOMPARE(s.backupList()->item(row, 1)->text(), QString::fromUtf8("mentés 1"));
        // The details must belong to the selected row: second 1 goes with the note "mentés 1".
        QCOMPARE(s.detail(0)->text(), QStringLiteral("SZE  2025.01.15  14:30:01"));
        QCOMPARE(s.detail(1)->text(), QString::fromUtf8("mentés 1"));
        QCOMPARE(s.detail(2)->text(), QString::fromUtf8("BELSŐ"));
        QCOMPARE(s.detail(3)->text(), QString::fromUtf8("(hibátlan)"));
        // another day resets the screen
        s.dayChoice(3)->click();
        QVERIFY(s.backupList()->isHidden());
        QVERIFY(!s.restoreButton()->isEnabled());
    }

    void everyButtonShowsItsWholeCaption() {
        Fixture f;
        wz::ui::ScriptedMessageBoxes boxes;
        RestoreScreen s(f.session, f.inst.main, "C:", f.volumes);
        s.show();
        // The layout gives the buttons their final widths only when the window is shown.
        QVERIFY(QTest::qWaitForWindowExposed(&s));
        // A character's room on either side of the caption, inside the frame.
        for (QPushButton* b : {s.deviceButton(), s.restoreButton(), s.listButton()}) {
            const QFontMetrics m = b->fontMetrics();
            // Half of the width left over by the caption. A 100 pixel button with a 70 pixel
            // caption has 15 on each side, which passes if an average character is 7 wide, since 7
            // + 2 = 9 are needed.
            const int room = (b->width() - m.horizontalAdvance(b->text())) / 2;
            QVERIFY2(room >= m.averageCharWidth() + 2, qPrintable(b->text()));
        }
    }

    void restoreEndsTheRun() {
        Fixture f;
        // Changes the data after the backups were made, so the count below shows whether the saved
        // state came back.
        wz::service::test::addPrescriptions(f.inst.org, 10, 2);
        wz::ui::ScriptedMessageBoxes boxes;
        // Agrees to the one question asked before the restore.
        boxes.answers = {true};
        auto s = f.listed();
        s->restoreButton()->click();
        QVERIFY(s->restored());
        QCOMPARE(wz::service::test::countOf(f.inst.org + "/forg.dbf"), 3u);
        QVERIFY(!s->listButton()->isEnabled());
        QCOMPARE(boxes.shown.back(), (ShownBox{"information", "", "A visszatöltés kész."}));
        // the door is the only way on; whoever opened the screen ends the run
        QVERIFY(!s->restoreButton()->isEnabled());
        QVERIFY(!s->internalChoice()->isEnabled());
        s->exitButton()->click();
        // Leaving gives Rejected even after a successful restore, so the opener has to ask
        // restored() and not rely on the dialog's result.
        QCOMPARE(s->result(), int(QDialog::Rejected));
    }

    void aStoreErrorInASlotReachesTheOpener() {
        Fixture f;
        wz::ui::ScriptedMessageBoxes boxes;
        RestoreScreen s(f.session, f.inst.main, "C:", f.volumes);
        // Replaces the drive dialog with one that fails as an unreadable device would.
        s.setDriveChooser([](QWidget*) -> std::string {
            throw wz::store::StoreError(wz::store::ErrorCode::Io, "E:", "az eszköz nem olvasható");
        });
        QTimer::singleShot(0, &s, [&] {
            // The device button is disabled while the internal choice is set, and clicking a
            // disabled button does nothing, so the external choice must come first.
            s.externalChoice()->click();
            s.deviceButton()->click();
        });
        QVERIFY_THROWS_EXCEPTION(wz::store::StoreError, s.run());
        QVERIFY(!s.isVisible());
        QVERIFY(boxes.shown.empty());
    }

    void listsAKilledBackupAsIncomplete() {
        Fixture f;
        wz::ui::ScriptedMessageBoxes boxes;
        // An empty folder named by its time stands for a backup that was cut off: 20250115160000
        // is listed as 2025.01.15  16:00:00.
        fs::create_directory(fs::path(f.inst.main) / "SZE" / "20250115160000");
        auto s = f.listed();
        QCOMPARE(s->backupList()->rowCount(), 4);
        for (int row = 0; row < 4; ++row) {
            s->backupList()->setCurrentCell(row, 0);
            const bool killed =
                s->backupList()->item(row, 0)->text() == QStringLiteral("2025.01.15  16:00:00");
            // Checks every row, so the incomplete backup must not affect what is said of the three
            // good ones. Only the incomplete one has no place shown.
            QCOMPARE(s->detail(3)->text(), QString::fromUtf8(killed ? "(hiányos)" : "(hibátlan)"));
            QCOMPARE(s->detail(2)->text(), killed ? QString() : QString::fromUtf8("BELSŐ"));
        }
    }

    void marksAndDeletes() {
        Fixture f;
        wz::ui::ScriptedMessageBoxes boxes;
        auto s = f.listed();
        s->startMarking();
        QVERIFY(!s->backupList()->isColumnHidden(2));
        QVERIFY(s->restoreButton()->isHidden());
        QVERIFY(s->deleteButton()->isVisibleTo(s.get()));
        // Nothing is ticked yet, so this click gets a warning and deletes nothing.
        s->deleteButton()->click();
        QCOMPARE(boxes.shown.back(), (ShownBox{"warning", "SZE", "Nincs kijelölt sor"}));
        s->backupList()->item(0, 2)->setCheckState(Qt::Checked);
        boxes.answers = {true};
        s->deleteButton()->click();
        QCOMPARE(boxes.shown.back(), (ShownBox{"information", "SZE", "1 mentésadat törölve."}));
        QCOMPARE(s->backupList()->rowCount(), 2);
        // Ticks both remaining rows: emptying the day has a message of its own and takes the list
        // away, unlike the partial deletion before it.
        for (int i = 0; i < 2; ++i) s->backupList()->item(i, 2)->setCheckState(Qt::Checked);
        boxes.answers = {true};
        s->deleteButton()->click();
        QCOMPARE(boxes.shown.back(),
                 (ShownBox{"information", "SZE", "Az összes SZE-i mentésadat törölve."}));
        QVERIFY(s->backupList()->isHidden());
        // The day's folder itself must remain, only empty; is_empty() would throw if it were gone.
        QVERIFY(fs::is_empty(fs::path(f.inst.main) / "SZE"));
    }
};

WZ_QTEST_MAIN(RestoreScreenTest)
#include "restore_screen_test.moc"
