/*
 * Registers the key `forghely` with a function that builds a PlacesScreen on the stack and runs it
 * until closed.
 */
#include "masterdata/screens/masterdata_screens.h"

#include "core/ui/screen_registry.h"
#include "masterdata/screens/places_screen.h"

namespace wz::masterdata {

void registerMasterDataScreens(ui::ScreenRegistry& registry) {
    registry.add("forghely", [](ui::ScreenContext& c) {
        PlacesScreen screen(c.session, c.parent);
        screen.exec();
    });
}

} // namespace wz::masterdata
