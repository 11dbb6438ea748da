#pragma once
// Every screen of the program in the registry, as the menu opens them: the program's own start
// and the tests that walk the whole menu register them through this one list.
#include "prescriptions/screens/register_entry.h"

namespace wz::core {
class Volumes;
}
namespace wz::ui {
class ScreenRegistry;
}

namespace wz::app {

// `volumes` are the drives the settlement may deliver to; `links` what the entry form opens
// over itself (the item picker, the item master choice), none when not given.
void registerProgramScreens(ui::ScreenRegistry& registry, const core::Volumes& volumes,
                            prescriptions::EntryFormLinks links = {});

} // namespace wz::app
