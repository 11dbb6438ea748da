// wzelbor: started in its main directory (the current directory), or else in the main directory
// the workstation remembers or the user chooses at the first start; runs the start-up, the main
// menu, and ends through kilep. Every unexpected failure ends in the global error handler.
#include "app/first_run_dialog.h"
#include "app/main_directory_choice.h"
#include "app/program_screens.h"
#include "app/shell_ui.h"

#include "core/platform/clock.h"
#include "core/platform/volumes.h"
#include "core/startup/error_texts.h"
#include "core/ui/help_key.h"
#include "core/ui/message_boxes.h"
#include "core/ui/screen_registry.h"
#include "core/ui/translations.h"
#include "masterdata/screens/item_master_choice_dialog.h"
#include "masterdata/screens/item_picker_dialog.h"

#include <QApplication>
#include <cstdio>
#include <filesystem>
#include <optional>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    wz::ui::installHungarian(app);
    // The desktop's menu entry: its name ties the windows to the entry, and so to its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("wzelbor"));

    namespace fs = std::filesystem;
    const std::optional<fs::path> mainDir = wz::app::chooseMainDirectory(
        fs::current_path(), [](const fs::path& last) -> std::optional<fs::path> {
            wz::app::FirstRunDialog dialog(QString::fromStdString(last.string()));
            try {
                if (dialog.run() != QDialog::Accepted) return std::nullopt;
            } catch (const std::exception& e) {
                // No installation is open yet: the box says why, and the program ends.
                wz::ui::messageBoxes().error(wz::core::failureText(e), "Hiba...");
                return std::nullopt;
            }
            return dialog.mainDirectory();
        });
    if (!mainDir) return 0;
    // Tables named without a folder are looked up in the main directory first.
    std::error_code ec;
    fs::current_path(*mainDir, ec);
    if (ec) {
        std::fprintf(stderr, "wzelbor: %s: %s\n", mainDir->c_str(), ec.message().c_str());
        return 1;
    }

    // F1 on any screen opens the manual of this main directory at that screen's chapter.
    wz::ui::installHelpKey(app, *mainDir);

    wz::store::Session session;
    wz::core::RunState state;
    wz::ui::ScreenRegistry screens;
    wz::core::SystemVolumes volumes;
    {
        // The entry form opens the item picker and the item master choice over itself.
        wz::prescriptions::EntryFormLinks links;
        links.pickItem = [&session, &state](std::string_view parameter, wz::store::Table& items) {
            return wz::masterdata::runItemPickerOver(session, state, items, parameter,
                                                     QApplication::activeModalWidget());
        };
        links.chooseItemMaster = [&session, &state](std::string_view current) {
            return wz::masterdata::runItemMasterChoice(session, state, current,
                                                       QApplication::activeModalWidget());
        };
        wz::app::registerProgramScreens(screens, volumes, std::move(links));
    }

    wz::app::ShellUi shell(session, state, screens);
    wz::core::SystemClock clock;
    wz::core::Startup startup(*mainDir, session, state, shell, shell, clock, volumes);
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
