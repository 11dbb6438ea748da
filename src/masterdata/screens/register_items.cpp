/*
 * Puts two openers into the registry, each building its screen on the stack and running it modally
 * only when the menu asks for it.
 */
#include "masterdata/screens/register_items.h"

#include "core/platform/clock.h"
#include "core/ui/screen_registry.h"
#include "masterdata/screens/item_screen.h"
#include "masterdata/screens/repricing_screen.h"

namespace wz::masterdata {

void registerItemScreens(ui::ScreenRegistry& registry, ItemPickerRunner runPicker,
                         const core::Clock* clock) {
    registry.add("cikkek", [runPicker](ui::ScreenContext& c) {
        // The picker opened while loading comes up over the menu; later ones over the screen.
        QWidget* over = c.parent;
        ItemScreen screen(
            c.session,
            [&](std::string_view parameter) {
                return runPicker(c.session, c.state, parameter, over);
            },
            c.parent);
        // The picker callback holds `over` by reference, so this assignment reaches it after it
        // was handed over; `over` is declared before the screen and outlives it.
        over = &screen;
        screen.run();
    });
    registry.add("atarazas", [clock](ui::ScreenContext& c) {
        static const core::SystemClock machine;
        // Read at each opening, so the date offered is not the one of registration.
        const core::Clock& today = clock ? *clock : machine;
        runRepricingScreen(c.session, c.state, today.today(), c.parent);
    });
}

} // namespace wz::masterdata
