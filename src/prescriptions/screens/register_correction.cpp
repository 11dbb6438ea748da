/*
 * Each start of "venyvissza" builds a new CorrectionForm from the context's session, date and
 * parent, and destroys it once run() returns.
 */
#include "prescriptions/screens/register_correction.h"

#include "core/rules/run_state.h"
#include "core/ui/screen_registry.h"
#include "prescriptions/screens/correction_form.h"

namespace wz::prescriptions {

void registerCorrectionScreens(ui::ScreenRegistry& registry) {
    registry.add("venyvissza", [](ui::ScreenContext& c) {
        CorrectionForm form(c.session, c.state.sysdat, c.parent);
        form.run();
    });
}

} // namespace wz::prescriptions
