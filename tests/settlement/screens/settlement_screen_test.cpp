// The settlement screen over a tiny organisation: trial run with its reports, each medium,
// a changed period, a run for one place, a failed delivery, the e-report mode; and `jelent`.
#ifndef Q_MOC_RUN
#include "core/platform/files.h" // moc does not read its standard headers
#endif
#include "core/platform/settings.h"
#include "core/platform/volumes.h"
#include "core/rules/crypt.h"
#include "core/rules/ini.h"
#include "core/rules/run_state.h"
#include "core/schema/schema.h"
#include "core/store/child_process.h"
#include "core/store/store_error.h"
#include "core/ui/field_formats.h"
#include "core/ui/screen_registry.h"
#include "settlement/org_fixture.h"
#include "settlement/screens/ereport_screen.h"
#include "settlement/screens/register_settlement.h"
#include "settlement/screens/settlement_reports.h"
#include "settlement/screens/settlement_screen.h"
#include "support/scripted_file_chooser.h"
#include "support/scripted_message_boxes.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>

using namespace wz;
using namespace wz::settlement;
using namespace wz::settlement::test_support;
using ui::ShownBox;
namespace fs = std::filesystem;

namespace {

// Keeps the reports instead of previewing them, so tests can check their order, names and
// contents.
class RecordingSink : public ReportSink {
public:
    std::vector<ui::Report> shown;
    void show(const ui::Report& r) override { shown.push_back(r); }
    std::vector<QString> names() const {
        std::vector<QString> n;
        for (const auto& r : shown) n.push_back(r.name);
        return n;
    }
    // Every cell of the report's rows as text, one line a row.
    static QStringList lines(const ui::Report& r) {
        // A report passes its rows one by one to a callback. Texts are taken as they are and an
        // amount shows only its filler. Joined with "|", empty cells remain visible, as in
        // "|Elszámolás sorszáma|5|||".
        QStringList out;
        r.rows([&](const ui::ReportRow& row) {
            QStringList cells;
            for (const auto& c : row)
                cells << (std::holds_alternative<QString>(c)
                              ? std::get<QString>(c)
                              : QString::number(std::get<ui::ReportAmount>(c).filler));
            out << cells.join(QLatin1Char('|'));
        });
        return out;
    }
};

// Answers the password question without a window. The count tells a test whether the question was
// asked at all, which matters as much as the answer.
class ScriptedPrompt : public PasswordPrompt {
public:
    std::optional<std::string> answer = std::string("Titok");
    int asked = 0;
    std::optional<std::string> askPassword() override {
        ++asked;
        return answer;
    }
};

// A whole small organisation with everything the screens need. The order of the members matters:
// the drive folders are made inside `org`, `volumes` is built from them, and `w` comes last so
// that the screen is destroyed before the session, state and services it uses.
struct Org {
    OrgFixture org;
    wz::test::TempDir home;
    core::RunState state;
    store::Session session;
    ui::ScriptedMessageBoxes boxes;
    RecordingSink reports;
    ScriptedPrompt prompt;
    std::string floppy = org.dir.mkdir("floppy"), pen = org.dir.mkdir("pen"),
                hdd = org.dir.mkdir("hdd"), cd = org.dir.mkdir("cd");
    // One drive of each kind. N: is here to show that a network drive is not offered, F: to show
    // that an optical one depends on a setting.
    core::FolderVolumes volumes{{{"A:", floppy, core::VolumeKind::Removable},
                                 {"E:", pen, core::VolumeKind::Removable},
                                 {"C:", hdd, core::VolumeKind::Fixed},
                                 {"F:", cd, core::VolumeKind::Optical},
                                 {"N:", org.dir.mkdir("net"), core::VolumeKind::Network}}};
    std::unique_ptr<SettlementScreen> w;

    Org() {
        ::setenv("XDG_CONFIG_HOME", home.path().c_str(), 1);
        {
            // A session for the preparation only, ended by the block before the prescriptions are
            // added and a screen opens.
            store::Session s;
            store::Table& ceg = s.open(org.path("ceg"));
            ceg.goTop();
            // The code is stored encrypted in the organisation's record. The tests meet it again
            // in plain form, as in the setting name tbmappa_123456.
            ceg.replace("tbkod", store::Value(core::crypt("123456")));
            // The last closing day is 2024.12.31, so the next period proposed is 2025.01.01 to
            // 2025.01.31.
            ceg.replace("tbzar", store::Value(store::Date(2024, 12, 31)));
            ceg.replace("gyfnev", store::Value(std::string("Gyógyász Kft.")));
            store::Table& places = s.open(org.path("forghely"));
            places.goTop();
            places.replace("forgnev", store::Value(std::string("Központ")));
            places.skip();
            places.replace("forgnev", store::Value(std::string("Fiók")));
        }
        state = core::initialRunState(org.dir.path(), core::Date(2025, 2, 3), "");
        // These folders end in a slash because file names are appended to them directly.
        state.aktdata = org.dir.path() + "/";
        state.tbutv = org.dir.mkdir("D123456") + "/";
        state.tb_path = org.dir.mkdir("tbfelad") + "/";
        org.prescription(1, {}, {{}});
        // The same as the first but for an empty `bno`, which makes it the one prescription the
        // run rejects. So each full run has one accepted and one refused.
        org.prescription(2, {{"bno", text("")}}, {{}});
    }
    // Restores the environment for the next test, whose own Org sets the variable to its own
    // folder.
    ~Org() { ::unsetenv("XDG_CONFIG_HOME"); }

    // Call it before the screen is opened, as the tests do, so the screen finds the setting when
    // it is built.
    void setting(std::string_view key, const std::string& value) {
        core::setiniFile(org.dir.file("wzelbor.ini"), key, value);
    }
    SettlementScreen& open() {
        TbelszamServices s;
        // The services hold pointers to members of this Org, so the screen must not outlive it.
        s.volumes = &volumes;
        s.reports = &reports;
        s.password = &prompt;
        // A short interval keeps the disc tests from waiting long.
        s.cdInterval = std::chrono::milliseconds(20);
        // The new screen is built before the old one in `w` is released. A test that opens a
        // second screen resets `w` first, so that the two never exist side by side.
        w = std::make_unique<SettlementScreen>(session, state, s);
        w->show();
        return *w;
    }
    // With WZ_SCREENSHOT_DIR set, the screen (or a report, as PDF) is left there to be looked at.
    static void snap(QWidget* widget, const char* name) {
        if (const char* dir = std::getenv("WZ_SCREENSHOT_DIR"))
            widget->grab().save(QString::fromUtf8(dir) + QLatin1Char('/') +
                                QString::fromUtf8(name) + QStringLiteral(".png"));
    }
    static void snap(const ui::Report& report, const char* name) {
        if (const char* dir = std::getenv("WZ_SCREENSHOT_DIR"))
            ui::exportPdf(report, QString::fromUtf8(dir) + QLatin1Char('/') +
                                      QString::fromUtf8(name) + QStringLiteral(".pdf"));
    }
    // The drive list as the user works it: focus, Down until the entry is current, then Enter
    // (which asks for the folder of a folder entry).
    void pickWithKeys(const QString& text) {
        // Keyboard focus in Qt belongs to the active window, so without this the key presses would
        // not act as a user's.
        QApplication::setActiveWindow(w.get());
        w->driveList()->setFocus();
        const int target = w->driveList()->findText(text);
        // Entry 0 is the empty one of the trial run and -1 means not found; neither can be meant
        // here.
        QVERIFY(target > 0);
        // Only Down is pressed, so the wanted entry must lie below the current one.
        for (int i = w->driveList()->currentIndex(); i < target; ++i)
            QTest::keyClick(w->driveList(), Qt::Key_Down);
        QTest::keyClick(w->driveList(), Qt::Key_Return);
    }
    // Sets the entry without keys or mouse. An empty text finds entry 0, the trial run.
    void choose(const char* drive) {
        const int i = w->driveList()->findText(QString::fromUtf8(drive));
        QVERIFY2(i >= 0, drive);
        w->driveList()->setCurrentIndex(i);
    }
    int64_t serial() {
        // Reads through a session of its own, so it sees what has reached the table and not what
        // the screen holds in memory.
        store::Session s;
        store::Table& ceg = s.open(org.path("ceg"));
        ceg.goTop();
        return ceg.number("tbsorsz").units();
    }
};

} // namespace

// Each test builds a fresh Org, so serial number, folders and settings start the same. The usual
// path is to open the screen, choose a drive, press OK for the run and then the write button for
// the delivery. The number in the organisation's record starts at 4 and becomes 5 only when a
// delivery succeeds.
class SettlementScreenTest : public QObject {
    Q_OBJECT
private slots:
    void opensWithTheProposedPeriodAndTheDrives() {
        Org o;
        SettlementScreen& w = o.open();
        QCOMPARE(w.datum1Edit()->text(), QStringLiteral("2025.01.01"));
        QCOMPARE(w.datum2Edit()->text(), QStringLiteral("2025.01.31"));
        // The proposed number is one more than the 4 stored in the organisation's record.
        QCOMPARE(w.serialBox()->value(), 5);
        QStringList drives;
        for (int i = 0; i < w.driveList()->count(); ++i) drives << w.driveList()->itemText(i);
        // No optical drive without the setting, no network drive ever; a folder of one's own.
        QCOMPARE(drives,
                 (QStringList{QString(), QStringLiteral("A:"), QStringLiteral("E:"),
                              QStringLiteral("C:"), QString::fromUtf8("Mappa választása...")}));
        QCOMPARE(w.kindLabel()->text(), QString::fromUtf8("Próba"));
        QVERIFY(!w.serialBox()->isEnabled());
        QVERIFY(!w.writeButton()->isEnabled());
        QVERIFY(!w.xlsButton()->isVisible());
        QVERIFY(!w.ereportButton()->isVisible());
        QVERIFY(!w.bnoBox()->isVisible());
        // The kind label must follow every change of drive. The serial number can be edited for
        // each real drive and is locked again for the empty entry, which is a trial run.
        for (auto [drive, kind] : {std::pair{"A:", "Floppy"}, std::pair{"E:", "PEN"},
                                   std::pair{"C:", "Merevlemez"}, std::pair{"", "Próba"}}) {
            o.choose(drive);
            QCOMPARE(w.kindLabel()->text(), QString::fromUtf8(kind));
            QCOMPARE(w.serialBox()->isEnabled(), *drive != '\0');
        }
    }

    void trialRunListsTheRejectedAndDeliversNothing() {
        Org o;
        SettlementScreen& w = o.open();
        // No drive has been chosen, so the list is on its empty entry and OK makes a trial run.
        w.okButton()->click();
        QCOMPARE(o.reports.names(), (std::vector<QString>{QStringLiteral("tbhiba"),
                                                          QStringLiteral("tbelszam_120101")}));
        // Each preview names its report and the period in Hungarian.
        QCOMPARE(ui::previewTitle(o.reports.shown[0]),
                 QString::fromUtf8("TB elszámolás hibalista – 2025.01.01 - 2025.01.31"));
        QCOMPARE(ui::previewTitle(o.reports.shown[1]),
                 QString::fromUtf8("TB elszámolás összesítő – 2025.01.01 - 2025.01.31"));
        const QStringList errors = RecordingSink::lines(o.reports.shown[0]);
        QCOMPARE(errors.size(), 1);
        // The rejected line is prescription 2, the one without a `bno`, and its last cell names
        // the reason.
        QCOMPARE(errors[0], QStringLiteral("1|2|2025.01.10|0001|123456789012000002|1|BNO"));
        const QStringList summary = RecordingSink::lines(o.reports.shown[1]);
        QVERIFY(summary.contains(QString::fromUtf8("|Elszámolás sorszáma|5|||")));
        QVERIFY(summary.contains(QString::fromUtf8("|Elutasított vények száma|1|||")));
        // The trial run is over: files in tbfelad only, the serial number unchanged.
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(w.headerPathBox()->text(), QString::fromStdString(o.state.tb_path + "Fej.txt"));
        // One record of 384 bytes and one closing byte: the rejected prescription is not in the
        // file.
        QCOMPARE(wz::core::readFileBytes(o.state.tb_path + "Frg01401.txt").size(), 384u + 1);
        // The summary shows number 5, but the stored one is still 4: a trial run uses up no
        // number.
        QCOMPARE(o.serial(), int64_t(4));
        // No medium may receive a file, not even one that was offered in the list.
        for (const std::string& d : {o.floppy, o.pen, o.hdd}) QVERIFY(fs::is_empty(d));
        QVERIFY(o.boxes.shown.empty());
    }

    void aChangedPeriodIsWarnedAboutAndUsed() {
        Org o;
        SettlementScreen& w = o.open();
        QApplication::setActiveWindow(&w);
        w.datum1Edit()->setFocus();
        w.datum1Edit()->setText(QStringLiteral("2025.01.11"));
        // Setting the text alone does not bring the warning. The date is checked when Tab leaves
        // the field, which needs the window to be active and the field to have the focus.
        QTest::keyClick(w.datum1Edit(), Qt::Key_Tab);
        QCOMPARE(o.boxes.shown, (std::vector<ShownBox>{
                                    {"warning", "Hiba", "Nem megfelelő elszámolási időszak!"}}));
        // The warning does not bar the run: the typed period is used as it stands.
        w.startRun();
        QVERIFY(w.runResult().has_value());
        QCOMPARE(w.runResult()->settings.datum1.ymd, 20250111);
        // Both prescriptions were recorded on the 10th: outside the typed period.
        QCOMPARE(w.runResult()->records, int64_t(0));
    }

    void eachMediumGetsTheFilesAndTheSerialNumber() {
        // `folder` points to the member of Org that holds the drive's folder, so one table can
        // describe drives whose folders are made anew for each case.
        struct Case {
            const char* drive;
            const char* kind;
            std::string Org::*folder;
            std::vector<std::string> files;
        } cases[] = {
            {"A:", "Floppy", &Org::floppy, {"Fej.txt", "Frg01401.tx", "Frg01401.txt"}},
            {"E:", "PEN", &Org::pen, {"Fej.txt", "Frg01401.tx", "Frg01401.txt"}},
            {"C:", "Merevlemez", &Org::hdd, {"Fej.txt", "Frg01401.tx", "Frg01401.txt"}},
            {"F:", "CD", &Org::cd, {"tbcd.iso"}},
        };
        for (const Case& c : cases) {
            // A new Org for each medium. Otherwise the second delivery would start from serial
            // number 5.
            Org o;
            // Needed for the optical drive to be offered at all; the other drives behave the same
            // with it.
            o.state.tbcd = true;
            // The writer's own copy, so another test's disc does not hold its lock.
            const std::string writer = o.org.dir.file("createcd");
            std::filesystem::copy_file(WZ_CREATECD, writer);
            o.setting("createcdprg", writer);
            SettlementScreen& w = o.open();
            o.choose(c.drive);
            QCOMPARE(w.kindLabel()->text(), QString::fromUtf8(c.kind));
            w.okButton()->click();
            // After the run OK is spent and only the delivery is left. The stored number must not
            // have moved yet.
            QVERIFY(!w.okButton()->isEnabled());
            QVERIFY(w.writeButton()->isEnabled());
            QCOMPARE(o.serial(), int64_t(4));
            w.writeButton()->click();
            std::vector<std::string> files;
            for (const auto& e : fs::directory_iterator(o.*c.folder))
                files.push_back(e.path().filename().string());
            // A directory is listed in no fixed order. Sorted, Frg01401.tx comes before
            // Frg01401.txt, as the expected lists have it.
            std::sort(files.begin(), files.end());
            QCOMPARE(files, c.files);
            // Only now, with the files on the medium, does the number go from 4 to 5.
            QCOMPARE(o.serial(), int64_t(5));
            QCOMPARE(o.boxes.shown.back(), (ShownBox{"warning", "", "Sikeres TB lemez készítés!"}));
            QCOMPARE(w.result(), int(QDialog::Accepted));
            QVERIFY(!fs::exists(o.org.dir.file("Fej.txt"))); // the CD's work files are gone
        }
    }

    void aFailedDeliveryKeepsTheSerialNumber() {
        Org o;
        // A file already on the diskette is what makes the delivery ask for another one.
        std::ofstream(o.floppy + "/regi.txt") << "x";
        SettlementScreen& w = o.open();
        o.choose("A:");
        w.okButton()->click();
        // Set after the run and before the write, so the refusal answers the question about the
        // diskette.
        o.boxes.answers = {false}; // the full diskette is not changed
        w.writeButton()->click();
        // With the delivery given up the number stays 4, so the next attempt can use 5. The
        // diskette gets no header file either.
        QCOMPARE(o.serial(), int64_t(4));
        QCOMPARE(o.boxes.shown.back(),
                 (ShownBox{"warning", "", "Sikertelen TB. elszámolás készítés!"}));
        QVERIFY(!fs::exists(o.floppy + "/Fej.txt"));
    }

    void aRunForOnePlaceIsATrialRun() {
        Org o;
        // The value equals the organisation's code. Without this setting the spreadsheet button is
        // hidden, as the opening test shows.
        o.setting("xlstbkod", "123456");
        SettlementScreen& w = o.open();
        // A drive is chosen first on purpose: picking a place must take the choice back to the
        // empty entry and lock the list.
        o.choose("C:");
        w.placeList()->setCurrentIndex(w.placeList()->findText(QString::fromUtf8("Fiók")));
        QVERIFY(!w.driveList()->isEnabled());
        QCOMPARE(w.driveList()->currentIndex(), 0);
        QVERIFY(!w.serialBox()->isEnabled());
        QVERIFY(w.xlsButton()->isVisible());
        w.okButton()->click();
        // Only the spreadsheet is left to do; it is written and the screen closes.
        QVERIFY(w.isVisible());
        QVERIFY(!w.writeButton()->isEnabled());
        QVERIFY(w.xlsButton()->isEnabled());
        QCOMPARE(w.runResult()->records, int64_t(0)); // both prescriptions are of place 0001
        w.xlsButton()->click();
        // The name is built from the first and last day of the period. The file is written even
        // though this place has no records.
        QVERIFY(fs::exists(o.org.dir.file("XLSTB/FRG2025.01.01_2025.01.31.XLS")));
        QCOMPARE(o.boxes.shown.back().title, std::string("XLS állomány készítés"));
        QVERIFY(!w.isVisible());
    }

    void aChosenFolderIsDeliveredToAndRemembered() {
        Org o;
        // The space in the name checks that the path survives the list entry, the delivery and the
        // settings.
        const std::string folder = o.org.dir.mkdir("sajat mappa");
        {
            // The block ends the life of the scripted chooser and of the reference to the first
            // screen before the second opening.
            ui::ScriptedFileChooser chooser;
            chooser.choose(folder);
            SettlementScreen& w = o.open();
            o.pickWithKeys(QString::fromUtf8("Mappa választása..."));
            // One Enter must lead to exactly one question, and it must ask for a folder, not a
            // file.
            QCOMPARE(chooser.requests().size(), size_t(1));
            QCOMPARE(chooser.requests()[0].kind, std::string("folder"));
            // The chosen folder takes the place of the prompt text in the list and counts as a
            // real medium: the serial number can be edited.
            QCOMPARE(w.driveList()->currentText(),
                     QString::fromUtf8("Mappa: ") + QString::fromStdString(folder));
            QCOMPARE(w.kindLabel()->text(), QStringLiteral("Mappa"));
            QVERIFY(w.serialBox()->isEnabled());
            Org::snap(&w, "tbelszam-mappa");
            w.driveList()->showPopup();
            if (QWidget* popup = QApplication::activePopupWidget())
                Org::snap(popup, "tbelszam-lista");
            w.driveList()->hidePopup();
            w.okButton()->click();
            Org::snap(&w, "tbelszam-futas-utan");
            for (const ui::Report& r : o.reports.shown) Org::snap(r, r.name.toUtf8().constData());
            w.writeButton()->click();
            QVERIFY(fs::exists(folder + "/Fej.txt"));
            // As in the trial run, one accepted record of 384 bytes and the closing byte.
            QCOMPARE(wz::core::readFileBytes(folder + "/Frg01401.txt").size(), 384u + 1);
            QVERIFY(fs::exists(folder + "/Frg01401.tx"));
            QCOMPARE(o.serial(), int64_t(5));
            QCOMPARE(o.boxes.shown.back(), (ShownBox{"warning", "", "Sikeres TB lemez készítés!"}));
        }
        // The next opening offers the same folder, for this organisation.
        o.w.reset();
        SettlementScreen& w = o.open();
        QVERIFY(w.driveList()->findText(QString::fromUtf8("Mappa: ") +
                                        QString::fromStdString(folder)) >= 0);
        // The setting's name ends in the organisation's code, which keeps the folders of several
        // organisations apart.
        QCOMPARE(core::settingValue(o.org.dir.path(), "tbmappa_123456"), folder);
    }

    void withDiscsTheWritersAndAnImageIntoAFolderAreOffered() {
        Org o;
        o.state.tbcd = true;
        // The second list holds the disc writers, kept apart from the drives with folders. The
        // replacement must come before the screen is opened.
        o.volumes = core::FolderVolumes({{"C:", o.hdd, core::VolumeKind::Fixed}},
                                        {{"/dev/sr9", "/dev/sr9", core::VolumeKind::Optical}});
        const std::string writer = o.org.dir.file("createcd");
        std::filesystem::copy_file(WZ_CREATECD, writer);
        o.setting("createcdprg", writer);
        const std::string images = o.org.dir.mkdir("kepek");
        ui::ScriptedFileChooser chooser;
        chooser.choose(images);
        SettlementScreen& w = o.open();
        o.choose("/dev/sr9");
        // A writer is offered under its device name and counts as a CD. The image entry below it
        // is a kind of its own.
        QCOMPARE(w.kindLabel()->text(), QStringLiteral("CD"));
        // Starts from the writer chosen above and moves down to the image entry; Enter then asks
        // for the folder.
        o.pickWithKeys(QString::fromUtf8("ISO kép mappába..."));
        QCOMPARE(w.kindLabel()->text(), QString::fromUtf8("ISO kép"));
        Org::snap(&w, "tbelszam-iso");
        w.driveList()->showPopup();
        if (QWidget* popup = QApplication::activePopupWidget())
            Org::snap(popup, "tbelszam-cd-lista");
        w.driveList()->hidePopup();
        w.okButton()->click();
        w.writeButton()->click();
        QVERIFY(fs::exists(images + "/tbcd.iso"));
        QCOMPARE(o.serial(), int64_t(5));
        QCOMPARE(o.boxes.shown.back(), (ShownBox{"warning", "", "Sikeres TB lemez készítés!"}));
        // The folder for images is remembered under another name than the delivery folder, so the
        // two choices do not overwrite each other.
        QCOMPARE(core::settingValue(o.org.dir.path(), "tbisomappa_123456"), images);
    }

    void cancellingTheFolderChoiceIsATrialRunAgain() {
        Org o;
        ui::ScriptedFileChooser chooser;
        chooser.cancel();
        SettlementScreen& w = o.open();
        QApplication::setActiveWindow(&w);
        // Picked with the mouse from the open list, the entry asks at once.
        w.driveList()->showPopup();
        QAbstractItemView* view = w.driveList()->view();
        // The entry is looked up in the list's model, because the click needs its rectangle within
        // the open view.
        const QModelIndex entry = view->model()->index(
            w.driveList()->findText(QString::fromUtf8("Mappa választása...")), 0);
        // Sent to the viewport: that is the widget that receives an item view's mouse events, and
        // the rectangle is in its coordinates.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(entry).center());
        QCOMPARE(chooser.requests().size(), size_t(1));
        // A cancelled choice must not leave the prompt entry selected, since there is no folder
        // behind it. The list goes back to entry 0.
        QCOMPARE(w.driveList()->currentIndex(), 0);
        QCOMPARE(w.kindLabel()->text(), QString::fromUtf8("Próba"));
        QVERIFY(!w.serialBox()->isEnabled());
    }

    void escWithTheListOpenClosesOnlyTheList() {
        Org o;
        SettlementScreen& w = o.open();
        QApplication::setActiveWindow(&w);
        w.datum1Edit()->setFocus();
        // A date other than the proposed one, so that a screen which reset its fields on Esc would
        // be noticed.
        w.datum1Edit()->setText(QStringLiteral("2025.01.05")); // typed, to be kept
        w.driveList()->setFocus();
        w.driveList()->showPopup();
        // Waits until the popup is really active; before that the key would have no popup to go
        // to.
        QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
        // The key goes where it goes on a desktop: to the list's view inside the popup.
        QWidget* view = QApplication::activePopupWidget()->focusWidget();
        // Falls back to the popup itself when no widget inside it has the focus.
        QTest::keyClick(view ? view : QApplication::activePopupWidget(), Qt::Key_Escape);
        QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
        QVERIFY(w.isVisible());
        QCOMPARE(w.datum1Edit()->text(), QStringLiteral("2025.01.05"));
        // With no list open, Esc closes the screen.
        QTest::keyClick(w.driveList(), Qt::Key_Escape);
        QVERIFY(!w.isVisible());
    }

    void aStoreErrorInASlotReachesTheOpenerWithTheScreenClosed() {
        Org o;
        SettlementScreen& w = o.open();
        // The item table goes away under the screen: the run fails inside the OK button's slot.
        o.session.close("tbforg");
        // Queued first, because run() blocks. The click then happens inside the modal loop, and
        // the error has to find its way out of run() to this test.
        QTimer::singleShot(0, &w, [&w] { w.okButton()->click(); });
        bool thrown = false;
        try {
            w.run();
        } catch (const store::StoreError&) {
            thrown = true;
        }
        QVERIFY(thrown);
        // The opener must not be left with a dead screen: by the time the error arrives it has
        // closed.
        QVERIFY(!w.isVisible());
    }

    void aSettlementOpenElsewhereIsSaidAndTheMenuStays() {
        Org o;
        // Another process plays the other workstation. It opens the settlement and holds it until
        // it is killed below.
        wz::test::ChildProcess other([&] {
            store::Session s;
            store::OpenedTables tables(s);
            openSettlement(s, tables, {o.org.dir.path(), o.org.dir.path(), false, false});
            // Must stay alive while the parent works, so it is created before the parent is told
            // to go on. The pause that follows keeps it in place.
            SettlementHolder holder(o.org.dir.path());
            wz::test::ChildProcess::notifyParent();
            ::pause();
            return 0;
        });
        // Without this wait the parent could open the settlement first and find nothing in its
        // way.
        QVERIFY(other.waitReady());
        ui::ScreenRegistry registry;
        // The screen is opened through the registry, as the menu does it, because the message
        // under test belongs to that opening.
        registerSettlementScreens(registry, o.volumes, &o.reports, &o.prompt);
        ui::ScreenContext context{nullptr, o.session, o.state};
        (*registry.find("tbelszam"))(context); // no failure: back to the menu
        QCOMPARE(o.boxes.shown.size(), size_t(1));
        QCOMPARE(o.boxes.shown[0].kind, std::string("error"));
        // Only the beginning is compared, since the text goes on with a part that depends on the
        // folder.
        QVERIFY(o.boxes.shown[0].text.starts_with("A TB elszámolás már nyitva van a(z) "));
        // The refused opening must leave no table open in the session, which the menu goes on
        // using.
        QVERIFY(o.session.aliases().empty());
        // The child ends only by a signal, so it is killed first and then waited for.
        other.kill();
        other.wait();
    }

    void ereportModeDeliversAtOnceAndHandsOff() {
        Org o;
        // With these two flags the screen shows the e-report button in place of the write button.
        o.state.xejelent = true;
        o.state.evan = true;
        const std::string ej = o.org.dir.mkdir("ejelent");
        const std::string program = ej + "/ejelent";
        // A small script stands in for the e-report program. It copies the file named by its first
        // argument to "read", so the test can see what was handed over after the original is gone.
        std::ofstream(program) << "#!/bin/sh\ncat \"$1\" > \"" << ej << "/read\"\n";
        fs::permissions(program, fs::perms::owner_all);
        o.setting("ejelentdir", ej);
        SettlementScreen& w = o.open();
        QVERIFY(w.ereportButton()->isVisible());
        QVERIFY(!w.writeButton()->isVisible());
        o.choose("X");
        QCOMPARE(w.kindLabel()->text(), QString::fromUtf8("E-Jelentés"));
        // In this mode OK alone runs and delivers: the files are in `tbutv` and the number is 5
        // with no write button pressed.
        w.okButton()->click();
        QVERIFY(fs::exists(o.state.tbutv + "FEJ01401.txt"));
        QVERIFY(fs::exists(o.state.tbutv + "FRG01401.txt"));
        QCOMPARE(o.serial(), int64_t(5));
        QVERIFY(w.ereportButton()->isEnabled());
        w.ereportButton()->click();
        QCOMPARE(o.prompt.asked, 1); // this user has no key for the installation yet
        std::string dir = o.state.tbutv;
        // The folder is handed over without its trailing slash, so the expected text drops it too.
        dir.pop_back();
        // Compared straight after the click, so the program must have finished by then. The parts
        // are divided by carriage returns: the prompt's answer, the folder, the organisation's
        // code and its name.
        QCOMPARE(wz::core::readFileBytes(ej + "/read"),
                 "\rTitok\r" + dir + "\r123456\rGyógyász Kft.\r");
        // The hand-over file contains the password, and it must be gone once the program has read
        // it.
        QVERIFY(!fs::exists(ej + "/ejelent.txt"));
        QVERIFY(!w.isVisible());
    }
};

// These tests build the screen directly on an Org and never call its open(), so the services of
// the settlement screen play no part. Apart from the damaged record, each needs the setting that
// names the program's folder.
class EReportScreenTest : public QObject {
    Q_OBJECT
private slots:
    void handsOffAndClosesOrSaysTheProgramIsMissing() {
        Org o;
        const std::string ej = o.org.dir.mkdir("ejelent");
        o.setting("ejelentdir", ej);
        {
            EReportScreen w(o.session, o.state, o.prompt);
            w.show();
            // The folder exists but holds no program yet. The box gives the full path that was
            // looked for.
            w.sendButton()->click();
            QCOMPARE(o.boxes.shown,
                     (std::vector<ShownBox>{{"error", "Hiányzó komponens!", ej + "/ejelent"}}));
            QVERIFY(w.isVisible());
            // The program is looked for before the password is asked, so nobody types one for
            // nothing.
            QCOMPARE(o.prompt.asked, 0);
        }
        std::ofstream(ej + "/ejelent") << "#!/bin/sh\ncp \"$1\" \"" << ej << "/read\"\n";
        // The script must be executable, or it could not be started as a program.
        fs::permissions(ej + "/ejelent", fs::perms::owner_all);
        EReportScreen w(o.session, o.state, o.prompt);
        w.show();
        w.sendButton()->click();
        // Here only the start with the password matters; the settlement test compares the whole
        // content.
        QVERIFY(wz::core::readFileBytes(ej + "/read").starts_with("\rTitok\r"));
        QVERIFY(!fs::exists(ej + "/ejelent.txt"));
        QVERIFY(!w.isVisible());
    }

    void aStoreErrorInASlotReachesTheOpenerWithTheScreenClosed() {
        Org o;
        // The organisation record is damaged: the hand-off fails reading it.
        o.state.aktdata = o.org.dir.mkdir("serult") + "/";
        std::ofstream(o.state.aktdata + "ceg.dbf") << "nem tábla";
        EReportScreen w(o.session, o.state, o.prompt);
        // Queued before run(), so that the error arises in the button's slot within the modal
        // loop, as in the settlement screen's test.
        QTimer::singleShot(0, &w, [&w] { w.sendButton()->click(); });
        bool thrown = false;
        try {
            w.run();
        } catch (const store::StoreError&) {
            thrown = true;
        }
        QVERIFY(thrown);
        QVERIFY(!w.isVisible());
    }

    void resetEmptiesTheWaitingPartOfTheQueue() {
        Org o;
        const std::string ej = o.org.dir.mkdir("ejelent");
        o.setting("ejelentdir", ej);
        // The queue table is created from the schema's own definition, so its fields match those
        // the screen expects.
        core::createTable(core::tableDefn("ejelent"), ej + "/ejelent.dbf");
        {
            store::Session s;
            store::Table& q = s.open(ej + "/ejelent.dbf");
            // Two entries that differ only in `sta`. The reset must remove the "1" and leave the
            // "2".
            for (const char* sta : {"1", "2"}) {
                q.appendBlank();
                q.replace("sta", store::Value(std::string(sta)));
            }
        }
        EReportScreen w(o.session, o.state, o.prompt);
        w.show();
        w.resetButton()->click();
        QVERIFY(w.isVisible());
        // A session opened after the reset reads the table as it now stands in the file.
        store::Session s;
        store::Table& q = s.open(ej + "/ejelent.dbf");
        std::vector<std::string> left;
        // Stepping through the table passes over the marked record, so only "2" is collected,
        // while the record count below still includes both.
        for (q.goTop(); !q.eof(); q.skip()) left.push_back(q.trimmed("sta"));
        QCOMPARE(left, std::vector<std::string>{"2"});
        QCOMPARE(q.recordCount(), 2u); // marked, not purged
    }
};

int main(int argc, char** argv) {
    // Set before the QApplication is created, since the platform is chosen at that moment.
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    SettlementScreenTest a;
    EReportScreenTest b;
    // The single "|" makes both classes run even when the first one fails, which "||" would not.
    // The result is zero only when both return zero.
    return QTest::qExec(&a, argc, argv) | QTest::qExec(&b, argc, argv);
}

#include "settlement_screen_test.moc"
