/*
 * Ties three menu names to callbacks that build a screen on the stack, run it and destroy it on
 * return, so each opening starts with fresh state. The file check alone is given no database
 * session.
 */
#include "settlement/screens/register_check_and_close.h"

#include "core/ui/screen_registry.h"
#include "settlement/screens/file_check_screen.h"
#include "settlement/screens/period_close_screen.h"
#include "settlement/screens/year_end_close_screen.h"

namespace wz::settlement {

void registerCheckAndCloseScreens(ui::ScreenRegistry& registry) {
    registry.add("tblemez", [](ui::ScreenContext& c) {
        FileCheckScreen screen(c.state, c.parent);
        screen.run();
    });
    registry.add("elszamzar", [](ui::ScreenContext& c) {
        PeriodCloseScreen screen(c.session, c.state, c.parent);
        screen.run();
    });
    registry.add("evzaras", [](ui::ScreenContext& c) {
        YearEndCloseScreen screen(c.session, c.state, c.parent);
        screen.run();
    });
}

} // namespace wz::settlement
