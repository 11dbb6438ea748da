// wzelbor: started in its main directory (the current directory); runs the start-up, the main
// menu, and ends through kilep. Every unexpected failure ends in the global error handler.
#include "app/shell_ui.h"

#include "core/platform/clock.h"
#include "core/platform/volumes.h"
#include "core/ui/screen_registry.h"
#include "core/ui/translations.h"
#include "masterdata/screens/masterdata_screens.h"

#include <QApplication>
#include <filesystem>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    wz::ui::installHungarian(app);

    wz::store::Session session;
    wz::core::RunState state;
    wz::ui::ScreenRegistry screens;
    wz::ui::registerShellScreens(screens);
    wz::masterdata::registerMasterDataScreens(screens);

    wz::app::ShellUi shell(session, state, screens);
    wz::core::SystemClock clock;
    wz::core::SystemVolumes volumes;
    wz::core::Startup startup(std::filesystem::current_path(), session, state, shell, shell, clock,
                              volumes);
    shell.setFailureHandler([&] {
        // A screen's failure names the screen; what is left failed in the menu itself.
        if (startup.errorHandler().handleCurrentException("menu",
                                                          wz::core::CallSite{"menu", __LINE__}) ==
            wz::core::ErrorHandler::Outcome::EndProgram)
            QApplication::exit(1);
    });
    wz::core::Startup::Result result = startup.run();
    return result == wz::core::Startup::Result::Failed ? 1 : 0;
}
