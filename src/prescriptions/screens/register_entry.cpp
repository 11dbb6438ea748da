#include "prescriptions/screens/register_entry.h"

#include "core/platform/clock.h"
#include "core/rules/run_state.h"
#include "core/ui/screen_registry.h"

namespace wz::prescriptions {

void registerEntryScreens(ui::ScreenRegistry& registry, EntryFormLinks links,
                          const core::Clock* clock) {
    registry.add("forg", [links, clock](ui::ScreenContext& c) {
        // The menu keeps the button disabled in an archive; a call from elsewhere is refused too.
        if (c.state.archiveMode()) return;
        static const core::SystemClock machine;
        const core::Clock& today = clock ? *clock : machine;
        EntryForm form(c.session, c.state, today.today(), links, c.parent);
        form.exec();
    });
}

} // namespace wz::prescriptions
