#include "core/ui/screen_registry.h"

#include "core/ui/shell_dialogs.h"

namespace wz::ui {

void registerShellScreens(ScreenRegistry& registry) {
    registry.add("nevjegy", [](ScreenContext& c) { nevjegy(c.state, c.parent); });
}

} // namespace wz::ui
