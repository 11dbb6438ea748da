// The program's own start: start-up over a demo installation with the real dialogs, the main
// menu as the one modal loop, and the end of the run once the menu closes.
#include "app/shell_ui.h"

#include "core/platform/clock.h"
#include "core/platform/volumes.h"
#include "core/schema/demo_installation.h"
#include "core/ui/menu.h"
#include "core/ui/screen_registry.h"
#include "support/temp_dir.h"

#include <QApplication>
#include <QMainWindow>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

using namespace wz;

// Closes the menu as soon as it is the modal window, remembering what it showed.
struct MenuCloser {
    const core::RunState* state = nullptr;
    const app::ShellUi* shell = nullptr;
    QString organisation;
    QString caption;
    std::string maktualis;
    bool sawMenu = false;
    void arm() {
        QTimer::singleShot(50, [this] {
            auto* menu = qobject_cast<ui::Menu*>(QApplication::activeModalWidget());
            if (!menu) {
                arm();
                return;
            }
            sawMenu = true;
            menu->finishOpening();
            organisation = menu->organisationName();
            maktualis = state->maktualis;
            caption = shell->mainWindow()->windowTitle();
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
    closer.arm();
    EXPECT_EQ(startup.run(), core::Startup::Result::Ready);
    ASSERT_TRUE(closer.sawMenu);
    // While the menu was open: the current organisation, its name, the caption with its code.
    EXPECT_EQ(closer.maktualis, "D123456");
    EXPECT_FALSE(closer.organisation.isEmpty());
    EXPECT_TRUE(closer.caption.contains(QStringLiteral("( TB kód - 123456 )")))
        << closer.caption.toStdString();
    // The end of the run: global values released, no table left open.
    EXPECT_EQ(state.maktualis, "");
    EXPECT_TRUE(session.aliases().empty());
}

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
