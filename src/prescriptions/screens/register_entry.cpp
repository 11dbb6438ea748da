#include "prescriptions/screens/register_entry.h"

#include "core/platform/clock.h"
#include "core/rules/run_state.h"
#include "core/ui/screen_registry.h"
#include "masterdata/screens/item_master_choice_dialog.h"
#include "masterdata/screens/item_picker_dialog.h"

namespace wz::prescriptions {

void registerEntryScreens(ui::ScreenRegistry& registry, EntryFormLinks links,
                          const core::Clock* clock) {
    registry.add("forg", [links, clock](ui::ScreenContext& c) {
        // The menu keeps the button disabled in an archive; a call from elsewhere is refused too.
        if (c.state.archiveMode()) return;
        static const core::SystemClock machine;
        const core::Clock& today = clock ? *clock : machine;
        EntryFormLinks l = links;
        QWidget* over = c.parent;
        if (!l.pickItem)
            l.pickItem = [&c, &over](std::string_view parameter, store::Table& items) {
                return masterdata::runItemPickerOver(c.session, c.state, items, parameter, over);
            };
        if (!l.chooseItemMaster)
            l.chooseItemMaster = [&c, &over](std::string_view current) {
                return masterdata::runItemMasterChoice(c.session, c.state, current, over);
            };
        EntryForm form(c.session, c.state, today.today(), std::move(l), c.parent);
        over = &form;
        form.exec();
    });
}

} // namespace wz::prescriptions
