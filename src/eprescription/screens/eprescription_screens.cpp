/*
 * Registers the import screen under the name "eveny"; opening it runs runEvenyScreen with the
 * context's session, run state and parent.
 */
#include "eprescription/screens/eprescription_screens.h"

#include "core/ui/screen_registry.h"
#include "eprescription/screens/eveny_screen.h"

namespace wz::eprescription {

void registerEPrescriptionScreens(ui::ScreenRegistry& registry) {
    registry.add("eveny",
                 [](ui::ScreenContext& c) { runEvenyScreen(c.session, c.state, c.parent); });
}

} // namespace wz::eprescription
