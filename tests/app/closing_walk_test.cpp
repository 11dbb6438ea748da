// The end of a year on the demo installation, through the program's own start and menu: the
// December settlement is written by the engine, its files are checked with the file check,
// the period is closed, then the year, and the new year starts with January and serial 1.
#include "app/shell_ui.h"

#include "core/platform/clock.h"
#include "core/platform/volumes.h"
#include "core/rules/period.h"
#include "core/rules/run_state.h"
#include "core/ui/menu.h"
#include "core/ui/menu_button.h"
#include "core/ui/screen_registry.h"
#include "core/ui/ui_test_support.h"
#include "demo/demo_installation.h"
#include "masterdata/screens/register_masterdata.h"
#include "settlement/file_names.h"
#include "settlement/screens/file_check_editors.h"
#include "settlement/screens/file_check_screen.h"
#include "settlement/screens/period_close_screen.h"
#include "settlement/screens/register_check_and_close.h"
#include "settlement/screens/year_end_close_screen.h"
#include "settlement/settlement_file.h"
#include "settlement/settlement_run.h"
#include "support/scripted_message_boxes.h"
#include "support/temp_dir.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <unistd.h>

namespace {

using namespace wz;
using ui::test::activate;
using ui::test::whenModal;
namespace fs = std::filesystem;

// Each helper works in a session local to it, so none of its tables stays open when the year-end
// close asks for `forg` and `forgtet` exclusively.
struct Installation {
    // Must stay the first member: `main` and `tbfelad` are made inside it, and `org` is built from
    // `main`, in the order of declaration.
    test::TempDir tmp;
    std::string main = tmp.mkdir("WZELBOR");
    std::string org = main + "/D" + core::kDemoCodes[0];
    std::string tbfelad = tmp.mkdir("WZELBOR/tbfelad");
    Installation() {
        core::DemoOptions demo;
        demo.productCount = 50;
        demo.prescriptionsPerDay = 0; // only the few made below
        core::buildDemoInstallation(main, demo);
        // November is closed; December has prescriptions, and one is left from last year.
        store::Session s;
        store::Table& ceg = s.open(org + "/ceg.dbf");
        store::Table& forg = s.open(org + "/forg.dbf");
        store::Table& forgtet = s.open(org + "/forgtet.dbf");
        s.begin();
        ceg.goTop();
        // The last closed day before December. The close must bring it to 31 December 2024.
        ceg.replace("tbzar", store::Value(store::Date(2024, 11, 30)));
        forg.goTop();
        forg.deleteRecord(); // the blank record of an empty table
        // Number 1 falls before the cut-off of 1 January 2024 and is purged; 2 and 3 stay. The
        // order matters too: the year-end screen takes its year from the last record in stored
        // order, here 12 December 2024.
        for (auto [n, d] :
             {std::pair{1, store::Date(2023, 12, 5)}, std::pair{2, store::Date(2024, 12, 10)},
              std::pair{3, store::Date(2024, 12, 12)}}) {
            // Six characters with the digit at the right, written alike into both tables. The
            // purge finds the items of a prescription by the key of this field, so the two values
            // must agree.
            const std::string sorszam = "     " + std::to_string(n);
            const auto text = [](const char* t) { return store::Value(std::string(t)); };
            // Takes the amount in hundredths: num(100) is 1.00, num(21817000) is 218170.00.
            const auto num = [](int64_t units) { return store::Value(store::Decimal(units, 2)); };
            forg.appendBlank();
            forg.replace("sorszam", store::Value(sorszam));
            forg.replace("datum", store::Value(d));
            forg.replace("forghely", text("2000"));
            forg.replace("jog", store::Value(store::Decimal(1, 0)));
            forg.replace("antsz", text("010100123"));
            // The number of the prescription is the last digit, so the three values differ.
            forg.replace("orvos", store::Value("12345678901200000" + std::to_string(n)));
            forg.replace("taj", text("123456788"));
            forg.replace("pecset", text("123456"));
            for (const char* f : {"fdat", "bdat", "kdat"})
                forg.replace(f, store::Value(store::Date(d.year(), d.month(), 2)));
            forg.replace("szuldat", store::Value(store::Date(1950, 1, 1)));
            forg.replace("bno", text("M170"));
            forg.replace("hely", text("I"));
            forgtet.appendBlank();
            forgtet.replace("sorszam", store::Value(sorszam));
            forgtet.replace("cikk", text("300822465"));
            forgtet.replace("menny", num(100));
            forgtet.replace("far", num(26606000));
            forgtet.replace("tbar", num(21817000));
            // 95 percent of `tbar`, as `tbsz` says: 218170.00 * 0.95 = 207261.50. Change the three
            // together.
            forgtet.replace("tbft", num(20726150));
            forgtet.replace("tbsz", text(" 95"));
            forgtet.replace("afa", text("  5"));
            forgtet.replace("tip", text("A"));
            forgtet.replace("fmenny", num(100));
        }
        // All the records above become visible to later sessions at once.
        s.commit();
    }
    // The December run of the engine, its files written into tbfelad as the screen does.
    settlement::FileNames settle() const {
        store::Session s;
        const std::string list =
            settlement::openSettlementTables(s, org, main + "/DATA", true, false);
        settlement::RunInput in;
        // The whole of December 2024, so the prescription of December 2023 stays out and the item
        // file gets two rows.
        in.settings.datum1 = store::Date(2024, 12, 1);
        in.settings.datum2 = store::Date(2024, 12, 31);
        in.settings.tbkod = core::kDemoCodes[0];
        in.settings.tbsorsz = 25;
        in.settings.nineCharStamp = true; // the demo has the 400-character record in force
        settlement::runSettlement(s, in);
        const auto names = settlement::tbfeladNames(in.settings.datum1, '4');
        // Both files are written from the tables the run filled, so this has to come before
        // `becsuk` closes them.
        settlement::writeSettlementFile(tbfelad + "/" + names.header,
                                        settlement::tableLines(s.table("tbfej")));
        settlement::writeSettlementFile(tbfelad + "/" + names.items,
                                        settlement::tableLines(s.table("tbforg")));
        s.becsuk(list);
        // Bare file names; the caller puts the `tbfelad` directory before them.
        return names;
    }
    // Read through a fresh session, so it shows what the close left in the files and not what the
    // program holds in memory.
    std::pair<store::Date, int64_t> settlementState() const {
        store::Session s;
        store::Table& ceg = s.open(org + "/ceg.dbf");
        ceg.goTop();
        return {ceg.date("tbzar"), ceg.number("tbsorsz").units()};
    }
    uint32_t prescriptions() const {
        store::Session s;
        // Deleted records do not count, so the blank one removed in the constructor never shows up
        // here.
        return s.open(org + "/forg.dbf").visibleCount();
    }
};

// Opens the file in the file check's chooser, then its editor, and leaves the editor.
template <class Editor>
void checkFile(settlement::FileCheckScreen* screen, const std::string& path,
               std::vector<std::string>& seen) {
    // The handler is armed before the click, because the click does not return while the modal
    // dialog is open.
    whenModal<QFileDialog>([path](QFileDialog* d) {
        d->selectFile(QString::fromStdString(path));
        // QFileDialog makes accept() protected, while QDialog has it public. The call is virtual,
        // so the file dialog's own version still runs.
        static_cast<QDialog*>(d)->accept();
    });
    screen->chooseButton()->click();
    whenModal<Editor>([&seen, path](Editor* editor) {
        seen.push_back(editor->windowTitle().toStdString());
        // Only the item editor adds its row count. A header check thus leaves one entry in `seen`
        // and an item check two, which the indexes in the test rely on.
        if constexpr (std::is_same_v<Editor, settlement::ItemEditor>)
            seen.push_back(std::to_string(editor->grid()->model()->rowCount()));
        // Leaving the editor ends its modal loop, and only then does the click on OK below return.
        editor->exitButton()->click();
    });
    screen->okButton()->click();
}

// The program and folder a .desktop entry starts, read as a desktop reads its Exec and Path:
// the string value's escapes first, then the one quoted argument's.
struct ShortcutCommand {
    std::string program;
    std::string workDir;
};
// Undoes both levels of escaping in Exec. The file text "/a\\$b" with its quotes becomes "/a\$b"
// after the first pass; the quotes are then cut off and the second pass gives /a$b.
ShortcutCommand commandOf(const std::string& desktopFile) {
    std::ifstream in(desktopFile);
    ShortcutCommand c;
    const auto unescape = [](std::string_view v) {
        std::string out;
        for (size_t i = 0; i < v.size(); ++i) {
            // Drops the backslash and keeps the next character as it stands. A backslash at the
            // very end has nothing to escape and is kept.
            if (v[i] == '\\' && i + 1 < v.size()) ++i;
            out += v[i];
        }
        return out;
    };
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("Path=", 0) == 0) c.workDir = unescape(line.substr(5));
        if (line.rfind("Exec=", 0) != 0) continue;
        std::string exec = unescape(line.substr(5));
        // The size check keeps a lone quote, which is both front and back, from passing as a
        // quoted argument. An Exec without quotes is taken whole.
        if (exec.size() >= 2 && exec.front() == '"' && exec.back() == '"')
            exec = unescape(std::string_view(exec).substr(1, exec.size() - 2));
        c.program = exec;
    }
    return c;
}

// The tables of the installation's organisations and of DATA, by their paths inside it.
std::set<std::string> tablesOf(const std::string& main) {
    // Paths are relative to `main`, so the sets of the installation and of its archive can be
    // compared directly: both hold D654321/forg.dbf, whatever the main directory is called.
    std::set<std::string> out;
    for (const auto& dir : fs::directory_iterator(main)) {
        const std::string name = dir.path().filename().string();
        // The same choice the archive makes among folders with tables: `DATA` and the
        // organisations with their subfolders. `tbfelad` is not archived, so it must not be
        // expected.
        if (!dir.is_directory() || (name != "DATA" && !core::isOrganisationDir(name))) continue;
        for (const auto& f : fs::recursive_directory_iterator(dir.path()))
            if (f.path().extension() == ".dbf")
                out.insert(fs::relative(f.path(), main).generic_string());
    }
    return out;
}

// The whole walk happens inside startup.run(): handlers nested in the menu's handler drive each
// modal screen and collect what they see in `seen`. The checks follow once the program has ended,
// first on the installation, then on the archive started through its shortcut.
TEST(ClosingWalk, SettleCheckCloseThePeriodAndTheYear) {
    Installation in;
    const settlement::FileNames files = in.settle();
    const std::string header = in.tbfelad + "/" + files.header;
    const std::string items = in.tbfelad + "/" + files.items;
    ::setenv("XDG_DESKTOP_DIR", (in.tmp.path() + "/Desktop").c_str(), 1);

    store::Session session;
    core::RunState state;
    ui::ScreenRegistry screens;
    ui::registerShellScreens(screens);
    masterdata::registerMasterDataScreens(screens);
    settlement::registerCheckAndCloseScreens(screens);
    app::ShellUi shell(session, state, screens);
    // A day in the new year. The year offered for closing comes from the data and not from the
    // clock, so 2024 is still expected.
    core::FixedClock clock(store::Date(2025, 1, 3));
    core::FolderVolumes volumes({});
    core::Startup startup(in.main, session, state, shell, shell, clock, volumes);
    ui::ScriptedMessageBoxes boxes;
    // Taken before the close, so the per-year copies such as forg2024.dbf are not among the tables
    // looked for in the archive.
    const std::set<std::string> tables = tablesOf(in.main);
    // Without this an empty set would let the archive comparison below pass with nothing compared.
    ASSERT_TRUE(tables.count("D654321/forg.dbf") && tables.count("DATA/oep.dbf"));

    std::vector<std::string> seen;
    whenModal<ui::Menu>([&](ui::Menu* menu) {
        menu->finishOpening();

        whenModal<settlement::FileCheckScreen>([&](settlement::FileCheckScreen* screen) {
            activate(screen);
            checkFile<settlement::HeaderEditor>(screen, header, seen);
            checkFile<settlement::ItemEditor>(screen, items, seen);
            screen->exitButton()->click();
        });
        // The file check comes first, while the files are still in `tbfelad`; the year-end close
        // empties it.
        QTest::keyClick(menu, 'a');

        whenModal<settlement::PeriodCloseScreen>([&](settlement::PeriodCloseScreen* screen) {
            activate(screen);
            screen->okButton()->click();
        });
        QTest::keyClick(menu, 'z');

        whenModal<settlement::YearEndCloseScreen>([&](settlement::YearEndCloseScreen* screen) {
            activate(screen);
            // Read before the click, which runs the complete close.
            seen.push_back(screen->year()->text().toStdString());
            screen->closeButton()->click();
        });
        // The menu's letter keys do not reach "É": the button is clicked.
        menu->button(QStringLiteral("evzaras"))->com->click();
        if (menu->isVisible()) menu->closeMenu();
    });
    EXPECT_EQ(startup.run(), core::Startup::Result::Ready);

    // One title for the header, a title and a row count for the items, and the year. Fatal, since
    // the lines below index into `seen`.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[2], "2"); // the two December prescriptions, rejected by none
    EXPECT_EQ(seen[0], header);
    EXPECT_EQ(seen[1], items);
    EXPECT_EQ(seen[3], "2024");
    std::vector<std::string> texts;
    for (const auto& b : boxes.shown) texts.push_back(b.text);
    // The exact list also proves what was not shown: no copy error, and no warning about the
    // closing date, as the proposed date is 31 December. Had a copy failed, the question would be
    // a different one.
    const std::vector<std::string> expected = {"A kért időszak elszámolás-zárása megtörtént!",
                                               "Indulhat az új év nyitása?",
                                               "Az éves zárás megtörtént!"};
    EXPECT_EQ(texts, expected);

    // The new year: January with serial number 1, only this year's prescriptions.
    const auto [tbzar, tbsorsz] = in.settlementState();
    // The year of the last prescription, 2024, with 31 December added by the proposal.
    EXPECT_EQ(tbzar, store::Date(2024, 12, 31));
    EXPECT_EQ(tbsorsz, 0);
    EXPECT_EQ(core::idoszak(tbzar, "1"),
              (core::Period{store::Date(2025, 1, 1), store::Date(2025, 1, 31)}));
    // Three were made; the one from 2023 is gone.
    EXPECT_EQ(in.prescriptions(), 2u);
    // The folder itself must remain: is_empty throws when the path does not exist.
    EXPECT_TRUE(fs::is_empty(in.tbfelad));
    // These three are written under temporary names and take their own just before the purge
    // commits, so finding them shows that the publishing ran.
    EXPECT_TRUE(fs::exists(in.main + "_2024/arhivev.txt"));
    EXPECT_TRUE(fs::exists(in.org + "/forg2024.dbf"));
    EXPECT_TRUE(fs::exists(in.tmp.path() + "/Desktop/WZELBOR_2024  ARCHIV.desktop"));

    // The shortcut's command as written: a program that starts, in the archive, which opens
    // in archive mode with every organisation and every table of the closed year.
    const ShortcutCommand command =
        commandOf(in.tmp.path() + "/Desktop/WZELBOR_2024  ARCHIV.desktop");
    // The program is the archive's copy if the main directory holds one, else the one that ran the
    // close; either must be executable.
    EXPECT_EQ(::access(command.program.c_str(), X_OK), 0) << command.program;
    // Fatal, because the test goes on to make this its current directory.
    ASSERT_EQ(command.workDir, in.main + "_2024");
    // The current directory belongs to the whole process, so it is put back after the archive has
    // been started.
    const fs::path startedIn = fs::current_path();
    fs::current_path(command.workDir);
    {
        store::Session archived;
        core::RunState archiveState;
        ui::ScreenRegistry archiveScreens;
        ui::registerShellScreens(archiveScreens);
        app::ShellUi archiveShell(archived, archiveState, archiveScreens);
        // Starts from the current directory, as the desktop would after applying Path, and not
        // from a path handed over by the test.
        core::Startup archiveStart(fs::current_path(), archived, archiveState, archiveShell,
                                   archiveShell, clock, volumes);
        std::string year;
        whenModal<ui::Menu>([&](ui::Menu* menu) {
            menu->finishOpening();
            year = archiveState.arhivev;
            menu->closeMenu();
        });
        EXPECT_EQ(archiveStart.run(), core::Startup::Result::Ready);
        // The year the close wrote into arhivev.txt.
        EXPECT_EQ(year, "2024");
    }
    fs::current_path(startedIn);
    const std::string archive = command.workDir;
    std::set<std::string> archived = tablesOf(archive);
    // One direction only: each table of the installation must be in the archive, while extra ones
    // there are no failure.
    for (const std::string& t : tables) EXPECT_TRUE(archived.count(t)) << t << " not archived";
    store::Session s;
    std::set<std::string> listed, organisations;
    store::Table& cegek = s.open(archive + "/cegek.dbf");
    for (cegek.goTop(); !cegek.eof(); cegek.skip()) listed.insert(cegek.trimmed("tbkod"));
    for (const char* code : core::kDemoCodes) {
        // The code serves as the alias, so the `ceg` tables of several organisations can be open
        // in one session.
        store::Table& ceg = s.open(archive + "/D" + code + "/ceg.dbf", store::openOptions(code));
        ceg.goTop();
        organisations.insert(ceg.trimmed("tbkod"));
    }
    EXPECT_EQ(listed, organisations);
    // Equal sets could both lack an organisation, or both be empty; the count rules that out.
    EXPECT_EQ(listed.size(), std::size(core::kDemoCodes));
    // Three here against two in the installation, since the archive is copied before the purge.
    EXPECT_EQ(s.open(archive + "/D" + core::kDemoCodes[0] + "/forg.dbf").visibleCount(), 3u)
        << "the closed year's prescriptions, last year's included";
}

} // namespace
