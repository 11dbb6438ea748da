// The backup screen and the device dialog over a tiny installation: the shown place, an
// internal and an external backup with their descriptions, and a drive that cannot be written.
#ifndef Q_MOC_RUN
#include "core/platform/files.h"
#include "core/store/store_error.h"
#include "service/backup_naming.h"
#include "service/service_fixture.h"
#endif
#include "core/ui/shell_dialogs.h"
#include "qt_test_main.h"
#include "service/screens/backup_device_dialog.h"
#include "service/screens/backup_screen.h"
#include "support/scripted_message_boxes.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <sys/stat.h>

using wz::service::BackupScreen;
using wz::service::DeviceDialog;
using wz::ui::ShownBox;
namespace fs = std::filesystem;

namespace {

// The boxes of a test that also note what the wait window showed when each box opened.
struct BoxesBesideTheWaitWindow : wz::ui::ScriptedMessageBoxes {
    QStringList waitTexts;    // the wait window's text as each box opened
    int waitWindowsShown = 0; // wait windows still on the screen then
    // Looks at the wait windows before handing the box to the base class, which records it.
    // Widgets may be touched only on the GUI thread, so the look is taken there, whichever thread
    // opens the box.
    void information(std::string_view text, std::string_view title) override {
        wz::ui::onGuiThread([this] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* w = qobject_cast<wz::ui::WaitForm*>(top)) {
                    // Hidden windows are noted too. A window that has stepped aside still gives
                    // its last text but adds nothing to the count below.
                    waitTexts << w->text();
                    waitWindowsShown += w->isVisible();
                }
        });
        ScriptedMessageBoxes::information(text, title);
    }
};

} // namespace

class BackupScreensTest : public QObject {
    Q_OBJECT
private slots:
    // 2025.01.15 is a Wednesday, so the backup goes under SZE, in a folder named from date and
    // time: 20250115143005.
    void internalBackupOfAWednesday() {
        wz::service::test::Installation inst;
        wz::ui::ScriptedMessageBoxes boxes;
        wz::core::FixedClock clock(wz::core::Date(2025, 1, 15), {14, 30, 5});
        // No volumes at all, so an external backup is not on offer.
        wz::core::FolderVolumes volumes({});
        wz::store::Session session;
        BackupScreen s(session, inst.main, "C:", clock, volumes);
        QCOMPARE(s.windowTitle(), QString::fromUtf8("Adatok mentése"));
        QCOMPARE(s.placeEdit()->text(), QString::fromStdString(inst.main + "/SZE"));
        QCOMPARE(s.whenLabel()->text(), QString::fromUtf8("Szerda  2025.01.15  14:30:05"));
        QVERIFY(!s.externalButton()->isEnabled());
        QCOMPARE(s.noteEdit()->maxLength(), 60);
        s.noteEdit()->setText(QString::fromUtf8("év végi"));
        // The backup has finished when click returns, so its result, files and messages can be
        // checked at once.
        s.internalButton()->click();
        QCOMPARE(s.result(), int(QDialog::Accepted));
        fs::path folder = fs::path(inst.main) / "SZE" / "20250115143005";
        // The line is a plus sign, two places for the drive (blank for an internal backup), the
        // day's folder, "= ", then date, time and note with nothing between them.
        QCOMPARE(wz::core::readFileBytes(folder / "mentinfo.txt"),
                 std::string("+  SZE= 2025.01.1514:30:05év végi"));
        QCOMPARE(boxes.shown.size(), size_t(1));
        QCOMPARE(boxes.shown[0],
                 (ShownBox{"information", "Főkönyvtár és  2 alkönyvár", "A mentés kész."}));
    }

    // Runs the same backup as above, but watches the wait window at the moment the result is
    // announced.
    void theCopyShowsInTheWaitWindowWhichStepsAsideForTheResult() {
        wz::service::test::Installation inst;
        BoxesBesideTheWaitWindow boxes;
        wz::core::FixedClock clock(wz::core::Date(2025, 1, 15), {14, 30, 5});
        wz::core::FolderVolumes volumes({});
        wz::store::Session session;
        BackupScreen s(session, inst.main, "C:", clock, volumes);
        s.internalButton()->click();
        // One text means that one box was opened, with a single wait window in existence at that
        // moment.
        QCOMPARE(boxes.waitTexts.size(), 1);
        QVERIFY2(boxes.waitTexts[0].startsWith(QString::fromUtf8("Fájlok másolása:  ")),
                 qPrintable(boxes.waitTexts[0]));
        QVERIFY(boxes.waitTexts[0].contains(QStringLiteral("20250115143005")));
        QCOMPARE(boxes.waitWindowsShown, 0); // "A mentés kész." is not left under the panel
        for (QWidget* top : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<wz::ui::WaitForm*>(top)); // and the panel is gone after it
    }

    // An exception must not pass through Qt's event loop, so the screen has to hold one thrown in
    // a slot and let run() throw it again to its caller.
    void aStoreErrorInASlotReachesTheOpener() {
        wz::service::test::Installation inst;
        wz::ui::ScriptedMessageBoxes boxes;
        wz::core::FixedClock clock(wz::core::Date(2025, 1, 15), {14, 30, 5});
        wz::core::FolderVolumes volumes({});
        wz::store::Session session;
        BackupScreen s(session, inst.main, "C:", clock, volumes);
        // Takes the place of the device dialog, so that the error arises inside the button's slot.
        s.setDriveChooser([](QWidget*) -> std::string {
            throw wz::store::StoreError(wz::store::ErrorCode::Io, "E:", "az eszköz nem olvasható");
        });
        // The timer fires only once run() has its event loop going, so the click, and with it the
        // throw, happens inside that loop.
        QTimer::singleShot(0, &s, [&] { s.deviceButton()->click(); });
        QVERIFY_THROWS_EXCEPTION(wz::store::StoreError, s.run());
        QVERIFY(!s.isVisible());
        QVERIFY(boxes.shown.empty());
        // The failure came before any backup was started, so not even the day's folder may exist.
        QVERIFY(!fs::exists(fs::path(inst.main) / "SZE"));
    }

    // 2025.01.17 is a Friday, hence PEN. The drive E: is really the folder usb in the temporary
    // installation.
    void externalBackupOnAChosenDrive() {
        wz::service::test::Installation inst;
        wz::ui::ScriptedMessageBoxes boxes;
        wz::core::FixedClock clock(wz::core::Date(2025, 1, 17), {9, 0, 0});
        std::string usb = inst.dir.mkdir("usb");
        wz::core::FolderVolumes volumes({{"E:", usb, wz::core::VolumeKind::Removable}});
        wz::store::Session session;
        BackupScreen s(session, inst.main, "C:", clock, volumes);
        s.setDriveChooser([](QWidget*) { return std::string("E:"); });
        s.deviceButton()->click();
        // On an external drive the day's folder lies below backupBase, not directly in the drive's
        // root.
        fs::path day = wz::service::backupBase(inst.main, usb) / "PEN";
        QCOMPARE(s.placeEdit()->text(), QString::fromStdString(day.string()));
        // Choosing a drive swaps the two buttons: external becomes available and internal is
        // switched off.
        QVERIFY(!s.internalButton()->isEnabled());
        QVERIFY(s.externalButton()->isEnabled());
        s.externalButton()->click();
        // The first eight characters are enough to see that the drive letter now fills the two
        // places left blank in an internal backup.
        QCOMPARE(wz::core::readFileBytes(day / "20250117090000" / "mentinfo.txt").substr(0, 8),
                 std::string("+E:PEN= "));
        // no drive chosen: internal again
        BackupScreen again(session, inst.main, "C:", clock, volumes);
        // An empty string is what the chooser gives when no drive was picked.
        again.setDriveChooser([](QWidget*) { return std::string(); });
        again.deviceButton()->click();
        QVERIFY(again.internalButton()->isEnabled());
        QVERIFY(!again.externalButton()->isEnabled());
        QCOMPARE(again.placeEdit()->text(), QString::fromStdString(inst.main + "/PEN"));
    }

    void deviceDialogListsDrivesAndRefusesAReadOnlyOne() {
        wz::test::TempDir dir;
        std::string main = dir.mkdir("main");
        // The dialog tries a drive by writing a file of this name to it, so it has to exist in the
        // main directory.
        dir.write("main/cegek.dbf", "x");
        std::string stick = dir.mkdir("stick"), disk = dir.mkdir("disk"), own = dir.mkdir("own");
        wz::core::FolderVolumes volumes({{"C:", own, wz::core::VolumeKind::Fixed},
                                         {"E:", stick, wz::core::VolumeKind::Removable},
                                         {"F:", disk, wz::core::VolumeKind::Fixed},
                                         {"G:", disk, wz::core::VolumeKind::Optical}});
        wz::ui::ScriptedMessageBoxes boxes;
        DeviceDialog d(volumes, main, "C:", "cegek.dbf");
        QCOMPARE(d.windowTitle(), QString::fromUtf8("  Kiviteli eszköz kiválasztása"));
        QStringList items;
        for (int i = 0; i < d.driveBox()->count(); ++i) items << d.driveBox()->itemText(i);
        // The own drive C: and the optical G: are left out. The blank entry comes first, so index
        // 1 is E: and index 2 is F:.
        QCOMPARE(items, (QStringList{QString(), QString::fromUtf8("E:  Cserélhető eszköz"),
                                     QString::fromUtf8("F:  Merevlemez")}));
        ::chmod(stick.c_str(), 0555); // write-protected
        // The folder is read-only just for this call.
        d.choose(1);
        ::chmod(stick.c_str(), 0755);
        // Root may write in spite of the permission bits, so the refusal can be expected only from
        // an ordinary user.
        if (::geteuid() != 0) {
            QCOMPARE(boxes.shown.size(), size_t(1));
            QCOMPARE(boxes.shown[0], (ShownBox{"error", "Hiba", "E:  eszköz nem írható!"}));
            QVERIFY(d.chosen().empty());
        }
        // A refused drive does not block the dialog: the next choice is tried afresh and accepted.
        d.choose(2);
        QCOMPARE(d.chosen(), std::string("F:"));
        QVERIFY(!fs::exists(fs::path(disk) / "cegek.dbf")); // the test file is gone again
        d.listAll();
        // The four are the blank entry, C:, E: and F:, so the optical drive stays out even of the
        // full list.
        QCOMPARE(d.driveBox()->count(), 4); // the program's own drive too
    }
};

// The test class has Q_OBJECT in a source file, so the moc output has to be included below, after
// the class is defined.
WZ_QTEST_MAIN(BackupScreensTest)
#include "backup_screens_test.moc"
