#include "core/ui/screen_registry.h"

#include "core/startup/main_window.h"
#include "core/ui/shell_dialogs.h"

#include <QWidget>

namespace wz::ui {

core::MainWindowUi* mainWindowOf(const ScreenContext& context) {
    for (QWidget* w = context.parent; w; w = w->parentWidget())
        if (auto* window = dynamic_cast<core::MainWindowUi*>(w)) return window;
    return nullptr;
}

void registerShellScreens(ScreenRegistry& registry) {
    registry.add("nevjegy", [](ScreenContext& c) { nevjegy(c.state, c.parent); });
}

} // namespace wz::ui
