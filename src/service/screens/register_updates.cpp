#include "service/screens/register_updates.h"

#include "core/rules/run_state.h"
#include "core/ui/menu.h"
#include "core/ui/screen_registry.h"
#include "service/screens/ftp_screen.h"
#include "service/screens/installer_screen.h"

namespace wz::service {

void registerUpdateScreens(ui::ScreenRegistry& registry) {
    registry.add("ftp", [](ui::ScreenContext& c) {
        FtpScreen screen(c.session, c.state.fokonyvtar, {}, c.parent);
        screen.run();
        // The update copier waits for this program to end before it replaces it.
        if (screen.programEnds())
            if (auto* menu = qobject_cast<ui::Menu*>(c.parent)) menu->closeMenu();
    });
    registry.add("install", [](ui::ScreenContext& c) {
        InstallerScreen screen(c.session, c.state.fokonyvtar, {}, c.parent);
        screen.run();
    });
}

} // namespace wz::service
