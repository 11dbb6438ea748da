// The program's own start: start-up over a demo installation with the real dialogs, the main
// menu as the one modal loop, and the end of the run once the menu closes.
#include "app/shell_ui.h"

#include "core/platform/clock.h"
#include "core/platform/volumes.h"
#include "core/ui/field_formats.h"
#include "core/ui/menu.h"
#include "core/ui/screen_registry.h"
#include "core/ui/ui_test_support.h"
#include "demo/demo_installation.h"
#include "masterdata/screens/first_run_screen.h"
#include "masterdata/screens/organisation_choice_screen.h"
#include "masterdata/screens/register_organisation.h"
#include "masterdata/screens/settings_screen.h"
#include "support/scripted_message_boxes.h"
#include "support/temp_dir.h"

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

namespace {

using namespace wz;
using ui::test::activate;
using ui::test::retype;
using ui::test::whenModal;

// Closes the menu as soon as it is shown, remembering what it showed.
struct MenuCloser {
    // Both pointers have to be set before arm(), as the timer's handler reads through them.
    const core::RunState* state = nullptr;
    const app::ShellUi* shell = nullptr;
    QString organisation;
    QString caption;
    std::string maktualis;
    bool sawMenu = false;
    bool menuFillsTheWindow = false;
    QSize windowSize;
    void arm() {
        // Polls every 50 ms from inside the running event loop: with no visible menu yet it arms
        // itself again, and after closing one it stops. The handler holds this, so the closer must
        // outlive the run.
        QTimer::singleShot(50, [this] {
            auto* menu = ui::test::modalOrFilling<ui::Menu>();
            if (!menu || !menu->isVisible()) {
                arm();
                return;
            }
            sawMenu = true;
            menu->finishOpening();
            // Copied while the menu is open, because the end of the run empties maktualis and the
            // caption.
            organisation = menu->organisationName();
            maktualis = state->maktualis;
            caption = shell->mainWindow()->windowTitle();
            // Being the central widget is not enough: the geometry must equal the window's whole
            // rectangle, so a bar or margin beside the menu would fail it.
            menuFillsTheWindow = shell->mainWindow()->centralWidget() == menu &&
                                 menu->geometry() == shell->mainWindow()->rect();
            windowSize = shell->mainWindow()->size();
            menu->closeMenu();
        });
    }
};

TEST(ProgramStart, DemoInstallationStartsIntoTheMenuAndEnds) {
    test::TempDir dir;
    core::DemoOptions demo;
    demo.productCount = 200;
    core::buildDemoInstallation(dir.path(), demo);

    store::Session session;
    core::RunState state;
    ui::ScreenRegistry screens;
    ui::registerShellScreens(screens);
    app::ShellUi shell(session, state, screens);
    core::FixedClock clock(core::Date(2026, 12, 22));
    core::FolderVolumes volumes({});
    core::Startup startup(dir.path(), session, state, shell, shell, clock, volumes);

    MenuCloser closer;
    closer.state = &state;
    closer.shell = &shell;
    // Armed before run(), which returns only once the menu has been closed.
    closer.arm();
    EXPECT_EQ(startup.run(), core::Startup::Result::Ready);
    // Everything below reads what the closer copied, which stays at its defaults if no menu came
    // up.
    ASSERT_TRUE(closer.sawMenu);
    // While the menu was open: the current organisation, its name, the caption with its code.
    EXPECT_EQ(closer.maktualis, "D123456");
    EXPECT_FALSE(closer.organisation.isEmpty());
    EXPECT_TRUE(closer.caption.contains(QStringLiteral("( TB kód - 123456 )")))
        << closer.caption.toStdString();
    // The menu is no window of its own: it fills the 800 x 550 main window.
    EXPECT_TRUE(closer.menuFillsTheWindow);
    EXPECT_EQ(closer.windowSize, QSize(800, 550));
    // The end of the run: global values released, no table left open.
    EXPECT_EQ(state.maktualis, "");
    EXPECT_TRUE(session.aliases().empty());
}

// The shell, counting the ends of the run that start-up itself makes.
class CountingShell : public app::ShellUi {
public:
    using ShellUi::ShellUi;
    // Counts and then passes the call on, so the shell behaves as usual. A run ended by closing
    // the menu gives 1; one already ended by the organisation switch gives 0.
    void restoreMainWindow() override {
        ++restoredByStartup;
        ShellUi::restoreMainWindow();
    }
    int restoredByStartup = 0;
};

// The program over a small demo, shared by the tests below. The order of the members matters:
// startup and shell are declared after the objects they were given, so they are destroyed before
// them. Both are pointers because they are made in the constructor's body, once the installation
// is built and the screens are registered.
struct Program {
    test::TempDir dir;
    store::Session session;
    core::RunState state;
    ui::ScreenRegistry screens;
    std::unique_ptr<CountingShell> shell;
    core::FixedClock clock{core::Date(2026, 12, 22)};
    core::FolderVolumes volumes{{}};
    std::unique_ptr<core::Startup> startup;

    Program() {
        core::DemoOptions demo;
        demo.productCount = 50;
        core::buildDemoInstallation(dir.path(), demo);
        ui::registerShellScreens(screens);
        masterdata::registerOrganisationScreens(screens);
        shell = std::make_unique<CountingShell>(session, state, screens);
        startup = std::make_unique<core::Startup>(dir.path(), session, state, *shell, *shell, clock,
                                                  volumes);
    }
    // Empties the date in the organisation's first ceg record, which makes start-up treat it as
    // not set up. Like the two readers below it uses a session of its own, leaving the program's
    // session untouched.
    void clearTbzar(const std::string& org) {
        store::Session s;
        // The slash binds tighter than the plus: dir and org are joined first and the file name is
        // appended, giving D123456/ceg.dbf under the temporary folder.
        store::Table& t = s.open(dir / org + "/ceg.dbf");
        t.goTop();
        t.replace("tbzar", store::Value(store::Date()));
    }
    store::Date tbzar(const std::string& org) {
        store::Session s;
        store::Table& t = s.open(dir / org + "/ceg.dbf");
        t.goTop();
        return t.date("tbzar");
    }
    // The folder of the chosen organisation, kept in a table at the root of the installation and
    // not in an organisation's own folder.
    std::string aktdir() {
        store::Session s;
        store::Table& t = s.open(dir / "wzelbor.dbf");
        t.goTop();
        return t.trimmed("aktdir");
    }
};

TEST(ProgramStart, AnOrganisationNotSetUpGetsTheFirstRunScreenBeforeTheMenu) {
    Program p;
    p.clearTbzar("D123456");
    ui::ScriptedMessageBoxes boxes;
    bool menuSeenAfter = false, firstRunSeen = false;
    whenModal<masterdata::FirstRunScreen>([&](masterdata::FirstRunScreen* first) {
        firstRunSeen = true;
        EXPECT_EQ(first->parentWidget(), p.shell->mainWindow());
        activate(first);
        // Typed as eight digits in year, month, day order and read back from the table below as
        // Date(20041031).
        retype(first->fields().tbzar, QStringLiteral("20041031"));
        first->okButton()->click();
        if (first->isVisible()) first->hide(); // a refusal fails the test instead of waiting
        // Armed only after the first-run screen has been answered, so menuSeenAfter also proves
        // the order of the two.
        whenModal<ui::Menu>([&](ui::Menu* menu) {
            menuSeenAfter = true;
            menu->closeMenu();
        });
    });
    EXPECT_EQ(p.startup->run(), core::Startup::Result::Ready);
    EXPECT_TRUE(firstRunSeen);
    EXPECT_TRUE(menuSeenAfter);
    // Read from the table after the run, so it shows that OK stored the date and did not merely
    // close the screen.
    EXPECT_TRUE(p.tbzar("D123456") == store::Date(20041031));
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(p.shell->restoredByStartup, 1);
}

TEST(ProgramStart, TheSettingsOpenFromTheMenuByTheirLetter) {
    Program p;
    ui::ScriptedMessageBoxes boxes;
    QString title;
    whenModal<ui::Menu>([&](ui::Menu* menu) {
        menu->finishOpening();
        whenModal<masterdata::SettingsScreen>([&](masterdata::SettingsScreen* settings) {
            title = settings->windowTitle();
            settings->okButton()->click();
            // If OK did not close the screen, hiding it lets the key press below return and the
            // run finish.
            if (settings->isVisible()) settings->hide();
        });
        // Returns only after the settings have closed, so the menu is not closed underneath them.
        QTest::keyClick(menu, 'j');
        menu->closeMenu();
    });
    EXPECT_EQ(p.startup->run(), core::Startup::Result::Ready);
    EXPECT_EQ(title.toStdString(), "Rendszerjellemzők, elszámoló szervezet adatai");
    EXPECT_EQ(p.shell->restoredByStartup, 1);
}

TEST(ProgramStart, TheOrganisationSwitchEndsTheRunOnce) {
    Program p;
    ui::ScriptedMessageBoxes boxes;
    bool switched = false;
    whenModal<ui::Menu>([&](ui::Menu* menu) {
        menu->finishOpening();
        whenModal<masterdata::OrganisationChoiceScreen>(
            [&](masterdata::OrganisationChoiceScreen* choice) {
                switched = true;
                activate(choice);
                // Any row but the current one: from row 0 it goes to 1, from any other row to 0.
                // Picking the current organisation again would be no switch.
                const int other = choice->list()->currentRow() == 0 ? 1 : 0;
                choice->list()->setCurrentCell(other, 0);
                QTest::keyClick(choice->list(), Qt::Key_Return);
                if (choice->isVisible()) choice->hide();
            });
        QTest::keyClick(menu, 'k');
        if (menu->isVisible()) menu->closeMenu(); // the switch did not end the run: fail
    });
    EXPECT_EQ(p.startup->run(), core::Startup::Result::Ready);
    ASSERT_TRUE(switched);
    ASSERT_FALSE(boxes.shown.empty());
    // Only the last box is compared, as others may come before it.
    EXPECT_EQ(boxes.shown.back(),
              (ui::ShownBox{"warning", "A program most kilép.", "Indítsa újra!"}));
    // The demo starts on the first code, so the other row is the second one.
    EXPECT_EQ(p.aktdir(), std::string("D") + core::kDemoCodes[1]);
    // The switch ended the run through the main window; start-up did not end it again.
    EXPECT_EQ(p.shell->restoredByStartup, 0);
    // An empty caption shows that the main window was restored although start-up's own call was
    // not made.
    EXPECT_EQ(p.shell->mainWindow()->windowTitle(), QString());
    EXPECT_TRUE(p.session.aliases().empty());
    EXPECT_EQ(p.state.maktualis, "");
}

} // namespace
