/*
 * Registers three screens by name, each as a callback that builds its dialog on the stack from the
 * context and runs it, so a screen lives exactly as long as its run.
 */
#include "settlement/screens/tblemez_registration.h"

#include "core/ui/screen_registry.h"
#include "settlement/screens/elszamzar_screen.h"
#include "settlement/screens/evzaras_screen.h"
#include "settlement/screens/tblemez_screen.h"

namespace wz::settlement {

void registerCheckAndCloseScreens(ui::ScreenRegistry& registry) {
    // This one gets no session, unlike the two below.
    registry.add("tblemez", [](ui::ScreenContext& c) {
        TblemezScreen screen(c.state, c.parent);
        screen.run();
    });
    registry.add("elszamzar", [](ui::ScreenContext& c) {
        ElszamzarScreen screen(c.session, c.state, c.parent);
        screen.run();
    });
    registry.add("evzaras", [](ui::ScreenContext& c) {
        EvzarasScreen screen(c.session, c.state, c.parent);
        screen.run();
    });
}

} // namespace wz::settlement
