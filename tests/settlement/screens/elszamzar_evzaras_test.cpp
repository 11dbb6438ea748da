// The period close and the year-end close screens over a tiny installation, with the scripted
// message boxes: what they propose, the refused period, and the closes themselves.
#ifndef Q_MOC_RUN
#include "core/rules/run_state.h"
#include "core/store/io/fault_file.h"
#include "core/store/session.h"
#include "core/store/store_error.h"
#include "settlement/year_end_close.h"
#include "support/installation.h"
#endif
#include "core/ui/field_formats.h"
#include "qt_test_main.h"
#include "settlement/screens/period_close_screen.h"
#include "settlement/screens/year_end_close_screen.h"
#include "support/scripted_message_boxes.h"
#include "ui_test_support.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <memory>

using wz::core::Date;
using wz::settlement::PeriodCloseScreen;
using wz::settlement::YearEndCloseScreen;
using wz::ui::ShownBox;
namespace fs = std::filesystem;

namespace {

// An installation closed up to 30 November 2024, with one prescription from 2023, one from
// December 2024 and one delivered file. The screens find it through the RunState paths. aktdata
// and tb_path end in a slash, while org and fokonyvtar do not, so names are joined to them
// differently.
struct Org {
    wz::test::InstallationBuilder build;
    wz::core::RunState state;
    std::string org;
    Org() {
        const std::string main = build.tmp.mkdir("WZELBOR");
        const std::string data = build.tmp.mkdir("WZELBOR/DATA");
        org = build.tmp.mkdir("WZELBOR/D123456");
        state.fokonyvtar = main;
        state.aktdata = org + "/";
        state.maktualis = "D123456";
        state.tb_path = build.tmp.mkdir("WZELBOR/tbfelad") + "/";
        build.tables(org, {"ceg", "forg", "forgtet", "cikkek", "forghely"});
        build.tables(data, {"oep", "micikkek"}); // the year-end close reindexes them
        build.append(org, "ceg",
                     {{"tbdb", wz::store::Value(std::string("2"))},
                      {"tbsorsz", wz::store::Value(wz::store::Decimal(3, 0))},
                      {"tbzar", wz::store::Value(Date(2024, 11, 30))}});
        // The number is padded to six characters, and the same string in forg and forgtet ties the
        // item to its prescription.
        for (auto [n, d] : {std::pair{1, Date(2023, 6, 1)}, std::pair{2, Date(2024, 12, 10)}}) {
            const std::string sorszam = "     " + std::to_string(n);
            build.append(org, "forg",
                         {{"sorszam", wz::store::Value(sorszam)}, {"datum", wz::store::Value(d)}});
            build.append(org, "forgtet", {{"sorszam", wz::store::Value(sorszam)}});
        }
        // The stream is a temporary, so the file is written and closed by the end of the
        // statement. The closes are judged by whether it is still there.
        std::ofstream(state.tb_path + "Fej.txt") << "x";
    }
    // Reads through a session of its own, so it sees what a close has stored and not what the
    // screen's session may still hold.
    Date tbzar() const {
        wz::store::Session s;
        auto& ceg = s.open(org + "/ceg.dbf");
        ceg.goTop();
        return ceg.date("tbzar");
    }
    int prescriptions() const {
        wz::store::Session s;
        return int(s.open(org + "/forg.dbf").visibleCount());
    }
};

} // namespace

// Qt Test runs each private slot as a test, and one whose name ends in _data supplies the rows for
// the slot named before the suffix.
class ClosingScreensTest : public QObject {
    Q_OBJECT
private slots:
    // A disk that has gone away under the period close, and a workstation that opened the
    // prescriptions after the year-end screen did: each close stops with the store's error,
    // the screen closes and hands it on, and nothing of the close is left.
    void aFailingStoreClosesTheScreenAndChangesNothing_data() {
        // The column name has to match the variable in QFETCH, which looks the value up by that
        // name.
        QTest::addColumn<bool>("yearEnd");
        QTest::newRow("elszamzar on a vanished disk") << false;
        QTest::newRow("evzaras while forg is open elsewhere") << true;
    }
    void aFailingStoreClosesTheScreenAndChangesNothing() {
        QFETCH(bool, yearEnd);
        // Built before the faulty file system is put in place, so the fixture's own writes
        // succeed.
        Org o;
        wz::ui::ScriptedMessageBoxes boxes;
        boxes.answers = {true, true, true};
        wz::store::FaultPlan plan;
        plan.failWrite = 1;
        plan.sticky = true;
        // Only the period close gets the failing writes. The year-end row runs on an empty plan,
        // and its failure comes from the table held by the other session.
        wz::store::FaultInjector faults(yearEnd ? wz::store::FaultPlan{} : plan);
        wz::store::ScopedFileSystem scoped(faults);
        wz::store::Session other;
        wz::store::Session session;
        // Declared after the session it was given, so the screen is destroyed first.
        std::unique_ptr<wz::ui::Screen> screen;
        QPushButton* go = nullptr;
        if (yearEnd) {
            auto* s = new YearEndCloseScreen(session, o.state);
            s->setDesktopDirectory(o.build.tmp.path() + "/Desktop");
            go = s->closeButton();
            screen.reset(s);
            // Opened once the screen stands, so it is the click on the close button that meets the
            // conflict.
            other.open(o.org + "/forg.dbf");
        } else {
            auto* s = new PeriodCloseScreen(session, o.state);
            go = s->okButton();
            screen.reset(s);
        }
        // run() blocks in its event loop, so the click is queued to fire inside it. If the close
        // failed to shut the screen, done() ends the loop, and the test fails on its checks
        // instead of hanging.
        QTimer::singleShot(0, screen.get(), [&] {
            go->click();
            if (screen->isVisible()) screen->done(QDialog::Accepted); // not closed: fails below
        });
        bool caught = false;
        try {
            screen->run();
        } catch (const wz::store::StoreError& e) {
            // The error has to come out of run() with the code that fits the row; a StoreError
            // with another code leaves caught false.
            caught = e.code() == (yearEnd ? wz::store::ErrorCode::InUse : wz::store::ErrorCode::Io);
        }
        QVERIFY(caught);
        QVERIFY(!screen->isVisible());
        // Lets go of forg before the prescriptions are counted through a new session.
        other.closeAll();
        QCOMPARE(o.tbzar(), Date(2024, 11, 30));
        QCOMPARE(o.prescriptions(), 2);
        // No archive directory was begun, and the delivered file was not cleared away.
        QVERIFY(!fs::exists(o.state.fokonyvtar + "_2024"));
        QVERIFY(fs::exists(o.state.tb_path + "Fej.txt"));
    }

    void periodCloseRefusesAnEmptyPeriodThenCloses() {
        Org o;
        wz::ui::ScriptedMessageBoxes boxes;
        wz::store::Session session;
        PeriodCloseScreen screen(session, o.state);
        screen.show();
        wz::ui::test::activate(&screen);
        // The proposal starts on the day after the stored close, 30 November. With tbdb at 2 it
        // covers half a month, 1 to 15 December; with 1 it would be a whole month.
        QCOMPARE(screen.firstDay()->date(), std::optional<Date>(Date(2024, 12, 1)));
        QCOMPARE(screen.lastDay()->date(), std::optional<Date>(Date(2024, 12, 15)));

        // A last day equal to the first is refused. The screen stays open and the stored date does
        // not move, so the user can correct the entry.
        wz::ui::test::retype(screen.lastDay(), QStringLiteral("2024.12.01"));
        screen.okButton()->click();
        QCOMPARE(boxes.shown.at(0), (ShownBox{"warning", "", "Hibás időszak!"}));
        QVERIFY(screen.isVisible());
        QCOMPARE(o.tbzar(), Date(2024, 11, 30));

        wz::ui::test::activate(&screen);
        wz::ui::test::retype(screen.lastDay(), QStringLiteral("2024.12.15"));
        screen.okButton()->click();
        QCOMPARE(boxes.shown.back(),
                 (ShownBox{"information", "", "A kért időszak elszámolás-zárása megtörtént!"}));
        QVERIFY(!screen.isVisible());
        // The stored date becomes the last day typed, and the delivered file is gone from the
        // directory.
        QCOMPARE(o.tbzar(), Date(2024, 12, 15));
        QVERIFY(fs::is_empty(o.state.tb_path));
    }

    void yearEndShowsTheYearFoundAndCloses() {
        Org o;
        wz::ui::ScriptedMessageBoxes boxes;
        wz::store::Session session;
        YearEndCloseScreen screen(session, o.state);
        // Keeps whatever the close puts on the desktop inside the temporary directory.
        screen.setDesktopDirectory(o.build.tmp.path() + "/Desktop");
        screen.show();
        QCOMPARE(screen.closingDate()->text(), QStringLiteral("2024.12.31"));
        QVERIFY(screen.closingDate()->isReadOnly());
        QCOMPARE(screen.year()->text(), QStringLiteral("2024"));
        QVERIFY(screen.keepYear()->isChecked());
        // Builds the whole label for one year text, because the two spaces before the last word
        // are part of what is compared.
        const auto target = [&](const char* year) {
            return QString::fromStdString("Zárás előtt arhiválás történik: " + o.state.fokonyvtar +
                                          "_" + year + "  könyvtárba.");
        };
        QCOMPARE(screen.target()->text(), target("2024"));
        // The target follows the year typed; the placeholder stands only while it is short.
        wz::ui::test::activate(&screen);
        wz::ui::test::typeOver(screen.year(), QStringLiteral("202"));
        QCOMPARE(screen.target()->text(), target("ÉÉÉÉ"));
        wz::ui::test::retype(screen.year(), QStringLiteral("2024"));
        QCOMPARE(screen.target()->text(), target("2024"));
        // No answers are scripted here, and the close goes ahead, so an unscripted question counts
        // as yes.
        screen.closeButton()->click();
        QCOMPARE(boxes.shown.at(0).text, std::string("Indulhat az új év nyitása?"));
        QVERIFY(screen.outcome() == wz::settlement::YearEnd::Closed);
        QVERIFY(!screen.isVisible());
        QCOMPARE(o.tbzar(), Date(2024, 12, 31));
        // One of the two prescriptions is left with keepYear ticked, and the archive directory
        // carries the closed year in its name.
        QCOMPARE(o.prescriptions(), 1);
        QVERIFY(fs::exists(o.state.fokonyvtar + "_2024/arhivev.txt"));
    }

    void yearEndNeedsFourDigitsAndStopsOnNo() {
        Org o;
        wz::ui::ScriptedMessageBoxes boxes;
        // The single answer is meant for the question after the full year; the first click must
        // not use it up.
        boxes.answers = {false};
        wz::store::Session session;
        YearEndCloseScreen screen(session, o.state);
        screen.setDesktopDirectory(o.build.tmp.path() + "/Desktop");
        screen.show();
        wz::ui::test::activate(&screen);
        wz::ui::test::typeOver(screen.year(), QStringLiteral("202"));
        // Tab may not leave the field while the year has only three digits.
        QTest::keyClick(screen.year(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(screen.year()));
        // With the short year the button does nothing at all: no question is asked and the screen
        // stays.
        screen.closeButton()->click();
        QVERIFY(screen.isVisible());
        QVERIFY(boxes.shown.empty());

        wz::ui::test::retype(screen.year(), QStringLiteral("2024"));
        screen.closeButton()->click();
        // Answering no ends in Stopped, with the stored date and both prescriptions as they were.
        QVERIFY(screen.outcome() == wz::settlement::YearEnd::Stopped);
        QCOMPARE(o.tbzar(), Date(2024, 11, 30));
        QCOMPARE(o.prescriptions(), 2);
    }
};

// The test class is declared in this .cpp, so the moc output has to be included after it; without
// that the code behind Q_OBJECT would be missing at link time.
WZ_QTEST_MAIN(ClosingScreensTest)
#include "elszamzar_evzaras_test.moc"
