/*
 * Makes the import screen reachable under the name "eveny"; the lambda runs later, with the
 * session, state and parent its context supplies.
 */
#include "eprescription/screens/register_eprescription.h"

#include "core/ui/screen_registry.h"
#include "eprescription/screens/eprescription_screen.h"

namespace wz::eprescription {

void registerEPrescriptionScreens(ui::ScreenRegistry& registry) {
    registry.add("eveny", [](ui::ScreenContext& c) {
        runEPrescriptionScreen(c.session, c.state, c.parent);
    });
}

} // namespace wz::eprescription
