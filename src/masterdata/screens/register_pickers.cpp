/*
 * Adds the menu entry "oep", which runs the fund master screen modally on the stack until it is
 * closed.
 */
#include "masterdata/screens/register_pickers.h"

#include "core/ui/screen_registry.h"
#include "masterdata/screens/fund_screen.h"

namespace wz::masterdata {

void registerPickerScreens(ui::ScreenRegistry& registry) {
    registry.add("oep", [](ui::ScreenContext& c) {
        FundScreen screen(c.session, c.state, c.parent);
        screen.exec();
    });
}

} // namespace wz::masterdata
