#pragma once
// Registers the prescription entry form with the menu's registry as "forg".
#include "prescriptions/screens/entry_form.h"

namespace wz::core {
class Clock;
}
namespace wz::ui {
class ScreenRegistry;
}

namespace wz::prescriptions {

// `links` may leave any screen empty: the form then says it is not available, and without an
// item picker an item is taken by its exact code.
void registerEntryScreens(ui::ScreenRegistry& registry, EntryFormLinks links = {},
                          const core::Clock* clock = nullptr);

} // namespace wz::prescriptions
