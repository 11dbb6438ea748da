/*
 * Gathers the master data screens in one registry: it adds the places screen itself and leaves the
 * others to the group functions, handing the item screens their picker on the way.
 */
#include "masterdata/screens/register_masterdata.h"

#include "core/ui/screen_registry.h"
#include "masterdata/screens/item_picker_dialog.h"
#include "masterdata/screens/places_screen.h"
#include "masterdata/screens/register_items.h"
#include "masterdata/screens/register_organisation.h"
#include "masterdata/screens/register_pickers.h"

namespace wz::masterdata {

void registerMasterDataScreens(ui::ScreenRegistry& registry) {
    registry.add("forghely", [](ui::ScreenContext& c) {
        // The constructor opens the tables, so a failure there leaves before run().
        PlacesScreen screen(c.session, c.parent);
        screen.run();
    });
    registerItemScreens(registry, &runItemPicker);
    registerPickerScreens(registry);
    registerOrganisationScreens(registry);
}

} // namespace wz::masterdata
