// A month settled on the demo installation as its user does it: the menu letter opens the
// settlement screen, the run goes to a pen drive (a folder), and the summary's PDF reads back.
#ifndef Q_MOC_RUN
#include "app/shell_ui.h"
#include "core/platform/clock.h"
#include "core/platform/volumes.h"
#include "core/rules/period.h"
#include "core/schema/schema.h"
#include "core/startup/startup.h"
#include "core/ui/menu.h"
#include "core/ui/screen_registry.h"
#include "core/ui/ui_test_support.h"
#include "demo/demo_installation.h"
#include "settlement/screens/register_settlement.h"
#include "settlement/screens/settlement_reports.h"
#include "settlement/screens/settlement_screen.h"
#include "support/scripted_message_boxes.h"
#include "support/temp_dir.h"
#endif

#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <array>
#include <cstdio>
#include <filesystem>

using namespace wz;
namespace fs = std::filesystem;

namespace {

// Puts a few prescriptions of the proposed period into the organisation when it has none.
int ensurePrescriptions(const std::string& org) {
    // This session belongs to the function alone, which returns before the test creates the
    // session it works with.
    store::Session s;
    store::Table& ceg = s.open(core::tablePath(org, "ceg"));
    ceg.goTop();
    // The period is worked out from the organisation's own record, so the inserted prescriptions
    // fall into the month the settlement screen will propose.
    const core::Period p = core::idoszak(ceg.date("tbzar"), ceg.trimmed("tbdb"));
    store::Table& forg = s.open(core::tablePath(org, "forg"));
    int inPeriod = 0;
    for (forg.goTop(); !forg.eof(); forg.skip())
        if (forg.date("datum") >= p.datum1 && forg.date("datum") <= p.datum2) ++inPeriod;
    // Existing data is left alone: one prescription within the period, both end days included, is
    // enough and nothing is added.
    if (inPeriod > 0) return inPeriod;
    store::Table& places = s.open(core::tablePath(org, "forghely"));
    places.goTop();
    // The place code is taken from the first record of the place table, so the new prescriptions
    // refer to a place that exists.
    const std::string place = places.trimmed("forghely");
    store::Table& tet = s.open(core::tablePath(org, "forgtet"));
    auto txt = [](std::string v) { return store::Value(std::move(v)); };
    // Amounts are given in hundredths: 100000 stands for 1000.00 and the quantity 100 for 1.00.
    auto money = [](int64_t f) { return store::Value(store::Decimal(f, 2)); };
    // Prescriptions and their items are written between one begin and commit, so they belong to a
    // single transaction.
    s.begin();
    for (int i = 1; i <= 3; ++i) {
        // The numbers run from 900001 to 900003. The same number goes into the prescription and
        // its item and ties the two records together.
        const std::string sorszam = "90000" + std::to_string(i);
        // With i from 1 to 3 the days are the 6th, 7th and 8th of the period's first month. The
        // period must therefore cover these days for the prescriptions to count.
        const store::Date day(p.datum1.year(), p.datum1.month(), 5 + i);
        // The appended record becomes the current one, and the replacements that follow fill it
        // field by field.
        forg.appendBlank();
        for (auto [f, v] : std::initializer_list<std::pair<const char*, store::Value>>{
                 {"sorszam", txt(sorszam)},
                 {"datum", store::Value(day)},
                 {"forghely", txt(place)},
                 {"jog", store::Value(store::Decimal(1, 0))},
                 {"antsz", txt("ABC123456")},
                 {"orvos", txt("12345678901200000" + std::to_string(i))},
                 {"taj", txt("123456788")},
                 {"pecset", txt("123456")},
                 {"fdat", store::Value(day)},
                 {"bdat", store::Value(day)},
                 {"kdat", store::Value(day)},
                 {"szuldat", store::Value(store::Date(1950, 1, 1))},
                 {"bno", txt("M170")},
                 {"hely", txt("I")}})
            forg.replace(f, v);
        // One item for each prescription. Its `tbft` is 40000 times i, so the three items carry
        // 400.00, 800.00 and 1200.00.
        tet.appendBlank();
        for (auto [f, v] :
             std::initializer_list<std::pair<const char*, store::Value>>{{"sorszam", txt(sorszam)},
                                                                         {"cikk", txt("312345678")},
                                                                         {"menny", money(100)},
                                                                         {"far", money(100000)},
                                                                         {"tbar", money(80000)},
                                                                         {"tbft", money(40000 * i)},
                                                                         {"tbsz", txt(" 50")},
                                                                         {"afa", txt("  5")},
                                                                         {"tip", txt("A")},
                                                                         {"fmenny", money(100)}})
            tet.replace(f, v);
    }
    s.commit();
    // The number of prescriptions just added, equal to the turns of the loop above.
    return 3;
}

// Stands where the report preview would be: each report is exported as a PDF named after it, and
// the paths are kept in the order shown, so the last one is the report shown last.
class PdfSink : public settlement::ReportSink {
public:
    explicit PdfSink(std::string dir) : dir_(std::move(dir)) {}
    std::vector<std::string> files;
    void show(const ui::Report& r) override {
        const std::string path = dir_ + "/" + r.name.toStdString() + ".pdf";
        QString error;
        // On failure QVERIFY2 returns from this method, so only reports that were really exported
        // get into `files`.
        QVERIFY2(ui::exportPdf(r, QString::fromStdString(path), &error), qPrintable(error));
        files.push_back(path);
    }

private:
    std::string dir_;
};

std::string pdfText(const std::string& pdf) {
    // Stays empty when the command cannot be started or prints nothing. The searches in the test
    // then fail instead of passing on missing text.
    std::string text;
    // Needs the pdftotext command on the path. The closing "-" sends the text to standard output,
    // and -layout keeps words of one line together as on the page.
    if (FILE* p = ::popen(("pdftotext -layout '" + pdf + "' -").c_str(), "r")) {
        std::array<char, 4096> buf{};
        size_t n = 0;
        while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) text.append(buf.data(), n);
        ::pclose(p);
    }
    // The chunks were appended by their byte counts, since fread does not end them with a zero.
    return text;
}

} // namespace

// The whole way is driven from callbacks: startup opens the menu, the first callback presses its
// letter, the second works the settlement screen that appears. When both modal loops have ended,
// the test looks at the pen drive's folder, the last message and the exported summary.
class TbelszamDemoTest : public QObject {
    Q_OBJECT
private slots:
    void aMonthGoesToAPenDriveFromTheMenu() {
        // Separate folders for the installation, the user's settings and the pen drive. Pointing
        // XDG_CONFIG_HOME at one of them keeps the settings of the person running the test out of
        // it.
        test::TempDir dir, home, pen;
        ::setenv("XDG_CONFIG_HOME", home.path().c_str(), 1);
        core::DemoOptions demo;
        demo.productCount = 50;
        core::buildDemoInstallation(dir.path(), demo);
        const std::string org = dir.path() + "/D" + core::kDemoCodes[0];
        // Runs before the main session exists, so the added records are already committed when the
        // program starts.
        const int prescriptions = ensurePrescriptions(org);

        // The shell, the registered screens and the startup work on the objects declared here.
        // They are created first and so outlive them.
        store::Session session;
        core::RunState state;
        ui::ScreenRegistry screens;
        ui::registerShellScreens(screens);
        // The only drive offered is E:, a folder declared to be removable.
        core::FolderVolumes volumes({{"E:", pen.path(), core::VolumeKind::Removable}});
        PdfSink reports(dir.path());
        settlement::registerSettlementScreens(screens, volumes, &reports);
        app::ShellUi shell(session, state, screens);
        // The clock is fixed to today's date, so a run that passes midnight still sees one day.
        core::FixedClock clock(store::Date::today());
        core::Startup startup(dir.path(), session, state, shell, shell, clock, volumes);
        ui::ScriptedMessageBoxes boxes;

        bool settled = false;
        // Set up before startup runs, because run() returns only after the menu has closed.
        ui::test::whenModal<ui::Menu>([&](ui::Menu* menu) {
            menu->finishOpening();
            // Armed before the key press: the press opens the settlement screen and does not
            // return until that screen is closed.
            ui::test::whenModal<settlement::SettlementScreen>([&](settlement::SettlementScreen* w) {
                ui::test::activate(w);
                w->driveList()->setCurrentIndex(w->driveList()->findText(QStringLiteral("E:")));
                w->okButton()->click();
                // The write button becomes active only after a successful run, so a failed run
                // skips the delivery.
                if (w->writeButton()->isEnabled()) w->writeButton()->click();
                if (w->isVisible()) w->reject(); // not finished: fail, do not hang
                // Says only that the screen appeared and was worked through. Whether the delivery
                // succeeded is shown by the files and the message below.
                settled = true;
            });
            QTest::keyClick(menu, 't');
            // If the menu is still open after the settlement, it is closed so that startup can
            // return.
            if (menu->isVisible()) menu->closeMenu();
        });
        QCOMPARE(startup.run(), core::Startup::Result::Ready);
        QVERIFY(settled);

        QVERIFY(fs::exists(pen.file("Fej.txt")));
        QVERIFY(fs::exists(pen.file("Frg01401.txt")));
        QCOMPARE(boxes.shown.back().text, std::string("Sikeres TB lemez készítés!"));
        QVERIFY(!reports.files.empty());
        // The summary is the last report shown. Its text is passed to the first check as the
        // failure message, so a wrong page can be read from the test's output.
        const std::string summary = pdfText(reports.files.back());
        QVERIFY2(summary.find("TB elszámolás összesítő") != std::string::npos, summary.c_str());
        QVERIFY(summary.find("Mozgásjavító Gyógyászati Kft.") != std::string::npos);
        // The printed period must be the whole of January 2025, both end days written out.
        QVERIFY(summary.find("2025.01.01 - 2025.01.31") != std::string::npos);
        QVERIFY(prescriptions > 0);
        ::unsetenv("XDG_CONFIG_HOME");
    }
};

int main(int argc, char** argv) {
    // Must come before the QApplication, which picks its platform when it is created. A platform
    // already set in the environment is kept.
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    TbelszamDemoTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "settlement_demo_test.moc"
