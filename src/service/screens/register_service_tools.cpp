#include "service/screens/register_service_tools.h"

#include "core/platform/clock.h"
#include "core/platform/volumes.h"
#include "core/rules/run_state.h"
#include "core/startup/main_window.h"
#include "core/store/session.h"
#include "core/ui/menu.h"
#include "core/ui/message_boxes.h"
#include "core/ui/screen_registry.h"
#include "service/restore_run.h"
#include "service/screens/backup_screen.h"
#include "service/screens/console_conversion_screens.h"
#include "service/screens/console_screen.h"
#include "service/screens/manual_screen.h"
#include "service/screens/reindex_screen.h"
#include "service/screens/restore_screen.h"

#include <QTimer>
#include <exception>

namespace wz::service {

namespace fs = std::filesystem;

namespace {

fs::path dataDir(const core::RunState& s) {
    return fs::path(s.fokonyvtar) / "DATA";
}

// Where no main window is found (a screen opened on its own) the window steps go nowhere.
class NoMainWindow : public core::MainWindowUi {
public:
    void setupMainWindow(std::string_view) override {}
    void setCaption(std::string_view) override {}
    void restoreMainWindow() override {}
};

void openRestore(ui::ScreenContext& c) {
    core::SystemVolumes volumes;
    RestoreScreen screen(c.session, c.state.fokonyvtar, c.state.aktdrv, volumes, c.parent);
    screen.run();
    if (!screen.restored()) return;
    // The next start reads the restored state: this run ends here.
    NoMainWindow none;
    core::MainWindowUi* window = ui::mainWindowOf(c);
    endRunAfterRestore(c.state, c.session, window ? *window : none, ui::messageBoxes());
    if (auto* menu = qobject_cast<ui::Menu*>(c.parent)) menu->closeMenu();
}

void openReindex(ui::ScreenContext& c) {
    // Exclusive use of the tables: the program's own handles go first.
    c.session.closeAll();
    ReindexScreen screen(c.session, {fs::path(c.state.aktdata), dataDir(c.state), c.state.vanbno},
                         c.askFirst, c.allTables ? "" : "forg,", c.parent);
    QTimer::singleShot(0, &screen, [&screen] { screen.reindex(); });
    screen.run();
}

} // namespace

void registerServiceToolScreens(ui::ScreenRegistry& registry) {
    registry.add("mentes", [](ui::ScreenContext& c) {
        core::SystemClock clock;
        core::SystemVolumes volumes;
        BackupScreen screen(c.session, c.state.fokonyvtar, c.state.aktdrv, clock, volumes,
                            c.parent);
        screen.run();
    });
    registry.add("mentvissza", openRestore);
    registry.add("indexel", openReindex);
    registry.add("pad", [](ui::ScreenContext& c) {
        ManualScreen screen(c.session, c.state.fokonyvtar, c.parent);
        screen.run();
    });
    registry.add("dbu", [&registry](ui::ScreenContext& c) {
        ConsoleScreen* self = nullptr;
        auto runScreen = [&registry, &c, &self](const std::string& name) {
            const ui::ScreenOpener* open = registry.find(name);
            if (!open) return false;
            ui::ScreenContext inner{self ? static_cast<QWidget*>(self) : c.parent, c.session,
                                    c.state};
            (*open)(inner);
            return true;
        };
        ConsoleScreen screen(c.session, c.state.fokonyvtar, runScreen, c.parent);
        self = &screen;
        screen.run();
    });
    registry.add("c128", [](ui::ScreenContext& c) {
        ControlTableScreen screen(c.session, c.state.fokonyvtar, c.parent);
        screen.run();
    });
    registry.add("iso", [](ui::ScreenContext& c) {
        c.session.closeAll();
        IsoFillScreen screen(c.session, fs::path(c.state.aktdata), dataDir(c.state), c.parent);
        screen.run();
    });
}

} // namespace wz::service
