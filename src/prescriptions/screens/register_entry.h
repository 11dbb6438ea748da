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

// `links` may leave the search, list, correction code and barcode screens empty: the form then
// says they are not available. The item picker and the item master choice are filled here.
void registerEntryScreens(ui::ScreenRegistry& registry, EntryFormLinks links = {},
                          const core::Clock* clock = nullptr);

} // namespace wz::prescriptions
