#include "prescriptions/screens/register_entry.h"

#include "core/platform/clock.h"
#include "core/rules/run_state.h"
#include "core/store/session.h"
#include "core/ui/screen_registry.h"
#include "prescriptions/screens/correction_type_dialog.h"
#include "prescriptions/screens/extra_form.h"
#include "prescriptions/screens/list_form.h"
#include "prescriptions/screens/search_form.h"

#include <QApplication>

namespace wz::prescriptions {

namespace {

// The screens the form opens over itself, unless the caller brought its own.
EntryFormLinks withOwnScreens(EntryFormLinks links, ui::ScreenContext& c) {
    // Each opens over whatever modal window stands on top then: the entry form.
    auto over = [&c] {
        return ui::ScreenContext{QApplication::activeModalWidget(), c.session, c.state};
    };
    if (!links.find)
        links.find = [over] {
            ui::ScreenContext context = over();
            return runForgker(context);
        };
    if (!links.print)
        links.print = [over, pick = links.pickItem, &c] {
            ui::ScreenContext context = over();
            ListForm::ItemPicker picker;
            if (pick)
                picker = [pick, &c](std::string_view name, QWidget*) {
                    return pick(name, c.session.table("cikkek"));
                };
            runForglist(context, picker);
        };
    if (!links.chooseCorrectionCode)
        links.chooseCorrectionCode = [&c](std::string_view current) {
            return runKorrkod(QApplication::activeModalWidget(), c.session.table("korrtip"),
                              current);
        };
    if (!links.extra)
        links.extra = [over, &c](std::string_view trk) {
            ui::ScreenContext context = over();
            runExtra(context, c.session.table("forg"), trk);
        };
    return links;
}

} // namespace

void registerEntryScreens(ui::ScreenRegistry& registry, EntryFormLinks links,
                          const core::Clock* clock) {
    registry.add("forg", [links, clock](ui::ScreenContext& c) {
        // The menu keeps the button disabled in an archive; a call from elsewhere is refused too.
        if (c.state.archiveMode()) return;
        static const core::SystemClock machine;
        const core::Clock& today = clock ? *clock : machine;
        EntryForm form(c.session, c.state, today.today(), withOwnScreens(links, c), c.parent);
        form.run();
    });
}

} // namespace wz::prescriptions
