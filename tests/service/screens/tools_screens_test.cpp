// The reindex screen, the documentation viewer, the service console and its two conversions,
// each over its real widgets and a tiny installation.
#ifndef Q_MOC_RUN
#include "core/platform/files.h"
#include "core/store/session.h"
#include "core/store/store_error.h"
#include "service/service_fixture.h"
#endif
#include "qt_test_main.h"
#include "service/screens/console_conversion_screens.h"
#include "service/screens/console_screen.h"
#include "service/screens/manual_screen.h"
#include "service/screens/reindex_screen.h"
#include "support/scripted_file_chooser.h"
#include "support/scripted_message_boxes.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

using wz::ui::ShownBox;
namespace fs = std::filesystem;
namespace store = wz::store;

namespace {

using Org = wz::service::test::ReindexInstallation;

// Takes the text of column c from the top row down. item() gives null for a cell that was never
// set, and the result is used at once, so this suits only columns filled in every row.
QStringList column(QTableWidget* t, int c) {
    QStringList out;
    for (int i = 0; i < t->rowCount(); ++i) out << t->item(i, c)->text();
    return out;
}

} // namespace

// Qt Test runs each private slot as a test of its own. Each slot builds its own directory, message
// boxes and session, so the slots may run in whatever order and share nothing. The scripted boxes
// stand in for the real ones: they give the answers listed beforehand and record what would have
// been shown.
class ToolsScreensTest : public QObject {
    Q_OBJECT
private slots:
    void reindexFromTheMenuAsksAndReports() {
        Org o;
        wz::ui::ScriptedMessageBoxes boxes;
        // One answer for the one question this run asks. The closing box is a warning and needs
        // none.
        boxes.answers = {true};
        store::Session session;
        // The fourth argument picks the tables: empty runs them all, while "forg," in the next
        // test runs forg alone. The third decides whether the question is asked.
        wz::service::ReindexScreen s(session, {o.org, o.data, false}, true, "");
        QCOMPARE(s.windowTitle(), QString::fromUtf8("Állományok indexelése"));
        s.reindex();
        QCOMPARE(boxes.shown.front(), (ShownBox{"question", "", "Indulhat az indexelés ?"}));
        QCOMPARE(boxes.shown.back(),
                 (ShownBox{"warning", "", "Állományok indexelése elkészült !"}));
        // One row for each index built, not for each table: forg alone gives four rows in the next
        // test.
        QCOMPARE(s.progressList()->rowCount(), 15);
        QCOMPARE(s.progressList()->item(3, 0)->text(), QStringLiteral("forg"));
        // Column 2 holds the record count. The fixture appended prescriptions 1 and 2 to forg,
        // hence 2.
        QCOMPARE(s.progressList()->item(3, 2)->text(), QStringLiteral("2"));
        QCOMPARE(s.result(), int(QDialog::Accepted));
    }

    void reindexOfForgAloneAsksNothing() {
        Org o;
        wz::ui::ScriptedMessageBoxes boxes;
        store::Session session;
        wz::service::ReindexScreen s(session, {o.org, o.data, false}, false, "forg,");
        s.reindex();
        // Without the question the closing message is dropped too, so a run started this way needs
        // nobody at the screen.
        QVERIFY(boxes.shown.empty());
        // Column 1 names the indexes in the order they are built, here the four of forg.
        QCOMPARE(column(s.progressList(), 1),
                 QStringLiteral("sorszam datum orvos taj").split(QLatin1Char(' ')));
        // No at the question: nothing is built
        boxes.answers = {false};
        wz::service::ReindexScreen asked(session, {o.org, o.data, false}, true, "");
        asked.reindex();
        QCOMPARE(asked.progressList()->rowCount(), 0);
        QCOMPARE(asked.result(), int(QDialog::Rejected));
    }

    void manualOpensTheDocumentOrSaysWhy() {
        wz::test::TempDir dir;
        wz::ui::ScriptedMessageBoxes boxes;
        store::Session session;
        wz::service::ManualScreen s(session, dir.path());
        QCOMPARE(s.windowTitle(), QString::fromUtf8("Dokumentáció megtekintése"));
        // With neither manual in the directory the path falls back to the PDF name, so the user
        // sees which file is expected.
        QCOMPARE(s.pathEdit()->text(), QString::fromStdString(dir / "kezikonyv.pdf"));
        std::vector<fs::path> opened;
        bool viewer = true;
        // The opener replaces the call to a real viewer. It captures viewer by reference, so the
        // test can later make the same opener report failure without setting it again.
        s.setOpener([&](const fs::path& p) {
            opened.push_back(p);
            return viewer;
        });
        s.showButton()->click(); // the manual is missing
        // The slash binds tighter than the plus, so the path is joined first and then appended to
        // the message.
        QCOMPARE(boxes.shown.at(0).text, "A dokumentum nem található: " + dir / "kezikonyv.pdf");
        dir.write("kezikonyv.html", "<html></html>");
        // Now that only the HTML manual exists, manualPath picks it over the PDF name. The open
        // screen keeps the path it was built with, so the test types the new one in.
        QCOMPARE(wz::service::manualPath(dir.path()), fs::path(dir / "kezikonyv.html"));
        s.pathEdit()->setText(QString::fromStdString(dir / "kezikonyv.html"));
        s.showButton()->click();
        // One call after two clicks: the click on the missing PDF stopped at the message and did
        // not reach the opener.
        QCOMPARE(opened.size(), size_t(1));
        // The file is there but nothing can show it. The opener is still called, which makes the
        // second entry in opened, and its false result brings the second box.
        viewer = false;
        s.showButton()->click();
        QCOMPARE(boxes.shown.back().text,
                 std::string("Nincs a dokumentum megjelenítésére alkalmas program."));
        s.pathEdit()->clear();
        s.showButton()->click(); // an empty path does nothing
        // Both counts are unchanged from the click before, so an empty path brings neither a
        // viewer nor a message.
        QCOMPARE(opened.size(), size_t(2));
        QCOMPARE(boxes.shown.size(), size_t(2));
        wz::ui::ScriptedFileChooser chooser;
        chooser.choose(dir / "kezikonyv.html");
        s.browseButton()->click();
        QCOMPARE(s.pathEdit()->text(), QString::fromStdString(dir / "kezikonyv.html"));
        QCOMPARE(chooser.requests().at(0).request.title,
                 QString::fromUtf8("Dokumentum kiválasztása"));
        chooser.cancel();
        s.browseButton()->click(); // cancelled: the path is emptied
        QVERIFY(s.pathEdit()->text().isEmpty());
    }

    void consoleRunsRecordsAndKeepsAFailedStatement() {
        Org o;
        wz::ui::ScriptedMessageBoxes boxes;
        store::Session session;
        // The statement "use forg" gives a bare name, which is looked up in these directories.
        // forg.dbf lies in the organisation directory, the first of them.
        session.searchPath().setDirectories({o.org, o.dir.path()});
        std::vector<std::string> screens;
        // The callback receives the name given to a "do" statement. Here it only notes the name,
        // so no screen is really opened.
        wz::service::ConsoleScreen s(session, o.dir.path(), [&](const std::string& name) {
            screens.push_back(name);
            return true;
        });
        QCOMPARE(s.windowTitle(), QString::fromUtf8("Szervíz műveletek"));
        QCOMPARE(s.input()->maxLength(), 240);
        // Goes through the real Return key, so the test covers the input's key handling as well as
        // the statement itself.
        auto enter = [&](const char* text) {
            s.input()->setText(QString::fromUtf8(text));
            QTest::keyClick(s.input(), Qt::Key_Return);
        };
        enter("use forg");
        enter("count for datum = {2025.01.15}");
        // Both prescriptions of the fixture carry the date 2025.01.15, so the filter keeps both.
        QCOMPARE(s.output()->toPlainText(), QStringLiteral("2 rekord\n"));
        // forg has no field called nincs, so the statement fails. The text has to stay in the
        // input, marked red, so that it can be corrected instead of typed again.
        enter("replace all nincs with 1");
        QCOMPARE(s.input()->text(), QStringLiteral("replace all nincs with 1")); // kept
        QVERIFY(s.input()->styleSheet().contains(QStringLiteral("red")));
        QVERIFY(s.output()->toPlainText().contains(QString::fromUtf8("nincs NINCS nevű mező")));
        enter("do c128");
        QCOMPARE(screens, std::vector<std::string>{"c128"});
        // Four statements were entered but three are numbered: the failed replace is left out. The
        // newest comes first, so row 0 is number 3, "do c128", and row 2 is number 1, "use forg".
        QCOMPARE(column(s.historyList(), 0), QStringLiteral("3 2 1").split(QLatin1Char(' ')));
        QCOMPARE(s.historyList()->item(2, 1)->text(), QStringLiteral("use forg"));
        // a row taken back into the input
        s.historyList()->setCurrentCell(1, 1);
        QTest::keyClick(s.historyList(), Qt::Key_Return);
        // Row 1 is number 2 of the history, the count statement. Return on the list only copies it
        // into the input.
        QCOMPARE(s.input()->text(), QStringLiteral("count for datum = {2025.01.15}"));
        // Esc clears a filled input first
        QTest::keyClick(s.input(), Qt::Key_Escape);
        QVERIFY(s.input()->text().isEmpty());
        QCOMPARE(s.result(), 0);
        boxes.answers = {true};
        s.clearButton()->click();
        QCOMPARE(boxes.shown.back(), (ShownBox{"question", "", "Biztos"}));
        QCOMPARE(s.historyList()->rowCount(), 0);
        // After clearing, the numbering starts again at 1 instead of going on from 4.
        enter("close all");
        QCOMPARE(column(s.historyList(), 0), QStringList{QStringLiteral("1")});
    }

    void controlTableConvertsTheRowsNotMarkedOk() {
        wz::test::TempDir dir;
        // Each row of the control table names a table in FILENEV, holds up to three statements for
        // it in the MUVELET fields and carries its state in JEL.
        store::Session::createTable(dir / "proba.dbf", {{"FILENEV", 'C', 20, 0},
                                                        {"MUVELET1", 'C', 240, 0},
                                                        {"MUVELET2", 'C', 240, 0},
                                                        {"MUVELET3", 'C', 240, 0},
                                                        {"JEL", 'C', 2, 0}});
        store::Session::createTable(dir / "t1.dbf", {{"KOD", 'C', 5, 0}});
        {
            // The block ends the writing session before the screen opens the same table through a
            // session of its own.
            store::Session w;
            store::Table& t = w.open(dir / "proba.dbf");
            // Both rows name t1 but add different fields: the unmarked row adds uj, the one marked
            // OK adds masik. The structure of t1 then tells which rows were run. MUVELET1 stays
            // blank, so a blank statement must not stop the ones after it.
            for (const char* jel : {"", "OK"}) {
                t.appendBlank();
                t.replace("FILENEV", std::string("t1"));
                t.replace("MUVELET2",
                          std::string(*jel ? "alter add masik c(2)" : "alter add uj c(3)"));
                t.replace("JEL", std::string(jel));
            }
        }
        wz::ui::ScriptedMessageBoxes boxes;
        store::Session session;
        wz::service::ControlTableScreen s(session, dir.path());
        QCOMPARE(s.nameEdit()->text(), QStringLiteral("proba"));
        // A name without a table gives a message and leaves the screen usable, as the second start
        // on the same screen shows.
        s.nameEdit()->setText(QStringLiteral("nincs"));
        s.startButton()->click();
        QCOMPARE(boxes.shown.back(), (ShownBox{"plain", "", "Nincs nincs.DBF"}));
        s.nameEdit()->setText(QStringLiteral("proba"));
        s.startButton()->click();
        QCOMPARE(boxes.shown.back(), (ShownBox{"plain", "", "Sikeres konvertálás !"}));
        // Only the unmarked row is listed. The row already marked OK is skipped, not run again and
        // reported.
        QCOMPARE(s.progressList()->rowCount(), 1);
        QCOMPARE(s.progressList()->item(0, 3)->text(), QStringLiteral("OK"));
        // A fresh session reads the structure from the file, not from anything the screen's
        // session may still hold.
        store::Session r;
        store::Table& t = r.open(dir / "t1.dbf");
        QVERIFY(t.fieldIndex("UJ") >= 0);
        QVERIFY(t.fieldIndex("MASIK") < 0);
    }

    void isoFillReportsSuccess() {
        Org o;
        wz::ui::ScriptedMessageBoxes boxes;
        store::Session session;
        wz::service::IsoFillScreen s(session, o.org, o.data);
        QCOMPARE(s.windowTitle(), QString::fromUtf8("Konvertálás"));
        s.okButton()->click();
        // The item tables of the fixture have no records, so this also shows that having nothing
        // to fill counts as success.
        QCOMPARE(boxes.shown.back(), (ShownBox{"warning", "", "Sikeres konverzió !"}));
    }

    // A store error inside a slot of each tool screen: the screen closes and the error reaches
    // whoever opened it, for the global handler's box.
    void aStoreErrorInASlotReachesTheOpener() {
        using Screen = std::unique_ptr<wz::ui::Screen>;
        // Overwrites a table with bytes that have no table structure, so that the next attempt to
        // open it raises a store error.
        const auto garbage = [](const fs::path& p) { wz::core::writeFileBytes(p, "nem tabla"); };
        const struct {
            const char* name;
            // Builds the screen over the installation and spoils what its slot will need;
            // `act` is what the user does.
            std::function<Screen(Org&, store::Session&, std::function<void()>& act)> make;
        } cases[] = {
            {"reindex",
             [&](Org& o, store::Session& session, std::function<void()>& act) -> Screen {
                 garbage(fs::path(o.org) / "forg.dbf");
                 auto s = std::make_unique<wz::service::ReindexScreen>(
                     session, wz::core::ReindexDirs{o.org, o.data, false}, false, "forg,");
                 // The action holds a plain pointer because std::function needs something
                 // copyable, which a unique_ptr is not. Ownership goes to the caller with the
                 // returned screen, so the action may run only while that screen lives.
                 act = [w = s.get()] { w->reindex(); };
                 return s;
             }},
            {"manual",
             [&](Org& o, store::Session& session, std::function<void()>& act) -> Screen {
                 // The file must exist, or the click would end at the message about the missing
                 // document and the throwing opener would not be reached.
                 o.dir.write("kezikonyv.pdf", "%PDF");
                 auto s = std::make_unique<wz::service::ManualScreen>(session, o.dir.path());
                 s->setOpener([](const fs::path& p) -> bool {
                     throw store::StoreError(store::ErrorCode::Io, p.string(), "nem olvasható");
                 });
                 act = [w = s.get()] { w->showButton()->click(); };
                 return s;
             }},
            {"console",
             [&](Org& o, store::Session& session, std::function<void()>& act) -> Screen {
                 auto s = std::make_unique<wz::service::ConsoleScreen>(
                     session, o.dir.path(), [](const std::string&) { return true; });
                 // The history is spoilt inside the action, when the screen is already built. The
                 // statement "close all" needs no table itself, so the error comes from recording
                 // it in the history.
                 act = [w = s.get(), &o, garbage] {
                     garbage(o.dir / "muvelet.dbf"); // the history, spoilt meanwhile
                     w->input()->setText(QStringLiteral("close all"));
                     QTest::keyClick(w->input(), Qt::Key_Return);
                 };
                 return s;
             }},
            {"control table",
             [&](Org& o, store::Session& session, std::function<void()>& act) -> Screen {
                 // The screen starts with the name proba filled in, so the action only has to
                 // press start.
                 garbage(o.dir / "proba.dbf");
                 auto s = std::make_unique<wz::service::ControlTableScreen>(session, o.dir.path());
                 act = [w = s.get()] { w->startButton()->click(); };
                 return s;
             }},
            {"iso codes",
             [&](Org& o, store::Session& session, std::function<void()>& act) -> Screen {
                 garbage(fs::path(o.org) / "cikkek.dbf");
                 auto s = std::make_unique<wz::service::IsoFillScreen>(session, o.org, o.data);
                 act = [w = s.get()] { w->okButton()->click(); };
                 return s;
             }},
        };
        for (const auto& c : cases) {
            Org o;
            wz::ui::ScriptedMessageBoxes boxes;
            store::Session session;
            // Declared before the screen, so it is destroyed after it.
            std::function<void()> act;
            Screen s = c.make(o, session, act);
            // Queued before run(), which does not return until the screen closes. The zero timer
            // fires once events are handled, so the action runs inside run(). With the screen as
            // context the timer is dropped if the screen is gone.
            QTimer::singleShot(0, s.get(), act);
            bool thrown = false;
            try {
                s->run();
            } catch (const store::StoreError&) {
                thrown = true;
            }
            // QVERIFY2 leaves the whole function when it fails, so the cases after a failing one
            // do not run. The name tells which screen it was.
            QVERIFY2(thrown, c.name);
            QVERIFY2(!s->isVisible(), c.name);
            // The screen must not report the error itself, or the user would see it twice once the
            // opener's handler shows it.
            QVERIFY2(boxes.shown.empty(), c.name);
            o.dir.keepUnchecked();
        }
    }
};

// The class with Q_OBJECT is defined in a source file, so the code generated for it has to be
// included after the class, as done below.
WZ_QTEST_MAIN(ToolsScreensTest)
#include "tools_screens_test.moc"
