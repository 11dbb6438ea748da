// The e-prescription import at the size of a big month: an export of N rows (two rows a
// prescription, two fifths of them in the period) read and selected into the work table,
// then the selected rows loaded as prescriptions into an organisation with stored ones.
// "screen" does the read through the import screen (offscreen) up to its list on the first row,
// then pages through the whole list and jumps to its end and back; "screenload" loads from it.
//   eprescription_bench [read load screen screenload] --n 50000 --dir DIR
// Prints "WORKLOAD N SECONDS" (N: rows read, prescriptions loaded, pages scrolled).
#include "bench_cli.h"

#include "core/rules/messages.h"
#include "core/schema/schema.h"
#include "core/store/session.h"
#include "eprescription/load_step.h"
#include "eprescription/read_step.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/resource.h>

#ifdef WZ_BENCH_SCREENS
#include "core/rules/run_state.h"
#include "core/ui/table_grid.h"
#include "eprescription/screens/eprescription_screen.h"
#include "support/scripted_message_boxes.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <memory>
#endif

namespace {

using namespace wz;

// Answers yes to both kinds of question and drops the texts of the rest, so readExport and
// loadWorkRows run through without waiting for anybody.
class QuietMessages : public core::Messages {
public:
    void error(std::string_view, std::string_view) override {}
    void warning(std::string_view, std::string_view) override {}
    void information(std::string_view, std::string_view) override {}
    bool question(std::string_view, std::string_view, Answer) override { return true; }
    bool yesNoWarning(std::string_view, std::string_view) override { return true; }
};

// Returns the same code whatever it is asked, so a row whose country has to be chosen does not
// stop the load.
class NoCountry : public eprescription::CountryChooser {
public:
    std::string choose(std::string_view, std::string_view, std::string_view,
                       std::string_view) override {
        return "040E1";
    }
};

#ifdef WZ_BENCH_SCREENS

// Sends the press straight to the widget and then drains the event queue, so the repaint it causes
// falls inside the caller's stopwatch. sendEvent returns after delivery and does not take
// ownership, which is why the event can live on the stack.
void key(QWidget* w, int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, k, m);
    QApplication::sendEvent(w, &press);
    QApplication::processEvents();
}
#endif

// Gives 2000 different nine-digit codes, 100000000 to 100001999, and then repeats: row 4001 gets
// 100000001. The setup in main stores an item for each i from 0 to 1999, so every code in the
// export has its row in cikkek; change the two together.
std::string item(uint64_t i) {
    return std::to_string(100000000 + i % 2000);
}

// Builds a row from its number alone, so an equal N gives an equal file. Rows 2k and 2k+1 share a
// prescription id but carry neighbouring item codes. Row 11, for example, has rx 5, which is in
// the period (5 % 5 = 0): its date is 2024.03.15., its id is a 2, sixteen zeros and a 5, and its
// item is 100000011.
std::string exportLine(uint64_t row) {
    const core::TableDefn& t = core::tableDefn("eveny");
    const uint64_t rx = row / 2;
    // Two fifths of the prescriptions fall into March, the rest into February.
    const bool inPeriod = rx % 5 < 2;
    // Stays within 10 to 27, so it has two digits without padding and is a valid day in February
    // too.
    const std::string day = std::to_string(10 + rx % 18);
    std::string id = std::to_string(rx);
    // Pads to 18 characters with a leading 2. The prescriptions stored by the setup start with 3,
    // so the two sets of ids cannot meet.
    id = "2" + std::string(17 - id.size(), '0') + id;
    std::string out;
    // Walks the field list of eveny so that the columns follow the table's order, leaving out its
    // last three fields. It is written as i + 3 because size() - 3 would wrap round on a shorter
    // list. A field with no branch below gives an empty column, and its separator still keeps the
    // later columns in place.
    for (size_t i = 0; i + 3 < t.fields.size(); ++i) {
        if (i) out += ';';
        const std::string& n = t.fields[i].name;
        if (n == "rpsta")
            out += "Kiadott";
        else if (n == "kiadd" || n == "kivd")
            out += (inPeriod ? "2024.03." : "2024.02.") + day + ".";
        else if (n == "felird")
            out += "2024.02.01.";
        else if (n == "e_veny")
            out += id;
        else if (n == "kiadttt" || n == "felttt")
            out += "'" + item(row);
        else if (n == "kiadmeny" || n == "felmeny")
            out += "1.0";
        else if (n == "taj")
            out += "123 456 788";
        else if (n == "nev")
            out += "Beteg Béla " + std::to_string(rx % 997);
        else if (n == "kiadnev" || n == "kuldnev")
            out += "Gyógyászati Segédeszköz Bolt Kft.";
        else if (n == "kiadcikkn" || n == "felcikkn")
            out += "Könyökmankó, állítható, pár";
        else if (n == "jogcim")
            out += "Normatív";
        else if (n == "irpecs")
            out += "12345";
        else if (n == "irpecssz")
            out += "7";
        else if (n == "allamp")
            out += "magyar";
        else if (n == "far")
            out += "12500.00";
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    const auto opt = bench::parseBenchOptions(argc, argv, {"read", "load", "screen", "screenload"});
    try {
        namespace fs = std::filesystem;
        // An installation of its own for the screen, so its load finds none of the ids stored.
        auto installation = [&](const std::string& name) {
            eprescription::ImportPaths paths;
            paths.mainDir = opt.dir + "/" + name;
            paths.dataDir = paths.mainDir + "/DATA";
            paths.orgDir = paths.mainDir + "/D123456";
            paths.workDir = paths.mainDir + "/work";
            fs::create_directories(paths.workDir);
            // Looked up before orgDir is created below. When the directory is there already, its
            // tables and export.csv are used as they stand, so a different --n changes the file
            // only with a new --dir.
            const bool setUp = !fs::exists(paths.orgDir);
            if (setUp) {
                fs::create_directories(paths.dataDir);
                fs::create_directories(paths.orgDir);
                for (const char* t : {"forg", "forgtet", "cikkek", "ceg", "forghely"})
                    core::createTable(core::tableDefn(t), core::tablePath(paths.orgDir, t));
                for (const char* t : {"orszag", "nyomtip"})
                    core::createTable(core::tableDefn(t), core::tablePath(paths.dataDir, t));
                store::Session s;
                store::Table& c = s.open(core::tablePath(paths.orgDir, "cikkek"));
                store::Table& f = s.open(core::tablePath(paths.orgDir, "forg"));
                store::Table& ceg = s.open(core::tablePath(paths.orgDir, "ceg"));
                store::Table& place = s.open(core::tablePath(paths.orgDir, "forghely"));
                // The rows of all four tables go in under one transaction, committed before the
                // export is written.
                s.begin();
                // The screen's period: March 2024 follows a settled February.
                ceg.appendBlank();
                ceg.replace("tbdb", store::Value(std::string("1")));
                ceg.replace("tbzar", store::Value(store::Date(2024, 2, 29)));
                place.appendBlank();
                place.replace("forghely", store::Value(std::string("F001")));
                place.replace("forgnev", store::Value(std::string("Bolt")));
                for (uint64_t i = 0; i < 2000; ++i) {
                    c.appendBlank();
                    c.replace("cikk", store::Value(item(i)));
                    c.replace("cikknev", store::Value(std::string("Mankó")));
                    // 1250000 with two decimals is 12500.00, the same amount exportLine writes
                    // into far.
                    c.replace("far", store::Value(store::Decimal(1250000, 2)));
                    c.replace("tbft", store::Value(store::Decimal(1000000, 2)));
                }
                // Prescriptions of earlier months, with ids the export does not hold.
                for (uint64_t i = 1; i <= 20000; ++i) {
                    f.appendBlank();
                    std::string n = std::to_string(i);
                    // Right-aligns the number in six characters: 42 becomes four spaces and 42.
                    // The loop's limit of 20000 keeps n at five digits or fewer; beyond six the
                    // unsigned subtraction would wrap.
                    f.replace("sorszam", store::Value(std::string(6 - n.size(), ' ') + n));
                    f.replace("orvos", store::Value("3" + std::string(17 - n.size(), '0') + n));
                }
                s.commit();
                // Binary mode keeps the line ends as written. The stream closes at the end of this
                // block, before a workload opens the file.
                std::ofstream out(paths.mainDir + "/export.csv", std::ios::binary);
                out << "\xEF\xBB\xBF"
                    << "Státusz;Küldő\r\n";
                for (uint64_t r = 0; r < opt.n; ++r) out << exportLine(r) << "\r\n";
            }
            return paths;
        };
        const eprescription::ImportPaths paths = installation("erx");

        QuietMessages messages;
        NoCountry countries;
        store::Session session;
#ifdef WZ_BENCH_SCREENS
        // The order of these declarations matters: locals are destroyed in reverse, so the screen
        // goes first, then the boxes, then the application, and the session outlives them. A
        // widget must not outlive its QApplication.
        std::unique_ptr<QApplication> app;
        // The screen answers its boxes from a script: a benchmark has nobody to click.
        std::unique_ptr<ui::ScriptedMessageBoxes> boxes;
        core::RunState state;
        eprescription::ImportPaths screenPaths;
        std::unique_ptr<eprescription::EPrescriptionScreen> screen;
#endif
        for (const std::string& w : opt.workloads) {
#ifdef WZ_BENCH_SCREENS
            // Without WZ_BENCH_SCREENS these two names match no branch of the loop and are passed
            // over without output.
            if (w == "screen" || w == "screenload") {
                if (!app) {
                    // Has to be set before the QApplication is constructed, which is when Qt picks
                    // its platform plugin.
                    qputenv("QT_QPA_PLATFORM", "offscreen");
                    // QApplication keeps references to argc and argv for its whole life, so they
                    // are static and do not vanish with this block.
                    static int qargc = 1;
                    static char name[] = "eprescription_bench";
                    static char* qargv[] = {name, nullptr};
                    app = std::make_unique<QApplication>(qargc, qargv);
                    boxes = std::make_unique<ui::ScriptedMessageBoxes>();
                }
            }
            if (w == "screen") {
                // Comes before the stopwatch starts, so building the tables and the export is not
                // counted.
                screenPaths = installation("erx-screen");
                state.fokonyvtar = screenPaths.mainDir;
                state.aktdata = screenPaths.orgDir + "/";
                bench::Stopwatch sw;
                screen = std::make_unique<eprescription::EPrescriptionScreen>(session, state);
                screen->resize(1280, 1000);
                screen->show();
                screen->fileField()->setText(
                    QString::fromStdString(screenPaths.mainDir + "/export.csv"));
                screen->read();
                // Lets the list paint before the time is taken.
                QApplication::processEvents();
                const double listed = sw.seconds();
                bench::printResult("screen", opt.n, listed);
                bench::printChecksum("rows", screen->grid()->model()->rowCount());
                // Page through everything, then to the end and back to the top, as a user does.
                ui::TableGrid* grid = screen->grid();
                grid->setFocus();
                bench::Stopwatch scroll;
                int pages = 0;
                double slowest = 0;
                const int rows = grid->model()->rowCount();
                // Runs until the current row is the last one. On an empty list both sides are -1
                // and no page is counted; the cap of 100000 ends the loop if Page Down stops
                // moving the current row.
                while (grid->currentIndex().row() < rows - 1 && pages < 100000) {
                    bench::Stopwatch page;
                    key(grid, Qt::Key_PageDown);
                    slowest = std::max(slowest, page.seconds());
                    ++pages;
                }
                // The two jumps count in the scroll time but not in the number of pages.
                key(grid, Qt::Key_Home, Qt::ControlModifier);
                key(grid, Qt::Key_End, Qt::ControlModifier);
                bench::printResult("scroll", uint64_t(pages), scroll.seconds());
                std::fprintf(stderr, "slowest page: %.1f ms\n", slowest * 1000);
                continue;
            }
            if (w == "screenload") {
                // Workloads run in the order of the list. The exception goes to the handler at the
                // end of main, which returns 1, so the workloads after this one do not run.
                if (!screen) throw std::runtime_error("screenload needs screen before it");
                bench::Stopwatch sw;
                screen->load();
                // The count is read back from the text the screen shows; toULongLong gives 0 if
                // that is not a plain number.
                bench::printResult("screenload",
                                   screen->counter(QStringLiteral("Betöltött:")).toULongLong(),
                                   sw.seconds());
                continue;
            }
#endif
            if (w == "read") {
                eprescription::ReadRequest req;
                req.file = paths.mainDir + "/export.csv";
                // These bounds enclose exportLine's March days, 10 to 27. With N = 50000 the file
                // holds 25000 prescriptions, 10000 of them in March, which makes 20000 rows in the
                // period.
                req.from = store::Date(2024, 3, 1);
                req.to = store::Date(2024, 3, 31);
                req.forghely = "F001";
                int errRet = 0;
                bench::Stopwatch sw;
                const auto r = eprescription::readExport(session, paths, req, messages, errRet);
                // One less than the lines read, for the header line at the top of the export.
                bench::printResult("read", r.lines - 1, sw.seconds());
                bench::printChecksum("kept", int64_t(r.kept));
            } else if (w == "load") {
                bench::Stopwatch sw;
                // Uses the same paths as "read", so it takes the rows that workload left in the
                // work table.
                const auto r =
                    eprescription::loadWorkRows(session, paths, "F001", messages, countries);
                bench::printResult("load", r.counters.betoltott, sw.seconds());
                bench::printChecksum("last", r.lastNumber);
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "eprescription_bench: %s\n", e.what());
        return 1;
    }
    struct rusage ru {};
    getrusage(RUSAGE_SELF, &ru);
    // Linux gives ru_maxrss in kilobytes, hence the division. It is the peak of the whole process,
    // setup and all workloads together.
    std::fprintf(stderr, "peak memory: %ld MB\n", ru.ru_maxrss / 1024);
    return 0;
}
