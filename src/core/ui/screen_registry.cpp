/*
 * Wraps each opener so that a foreign exception leaves it as a core::Failure, keeps the wrappers
 * by name, and finds the main window by climbing the chain of parent widgets.
 */
#include "core/ui/screen_registry.h"

#include "core/startup/failure.h"
#include "core/startup/main_window.h"
#include "core/ui/shell_dialogs.h"

#include <QWidget>

namespace wz::ui {

core::MainWindowUi* mainWindowOf(const ScreenContext& context) {
    for (QWidget* w = context.parent; w; w = w->parentWidget())
        if (auto* window = dynamic_cast<core::MainWindowUi*>(w)) return window;
    return nullptr;
}

void ScreenRegistry::add(std::string name, ScreenOpener opener) {
    ScreenOpener named = [name, opener = std::move(opener)](ScreenContext& context) {
        try {
            opener(context);
        } catch (const core::Failure&) {
            throw; // it names its own place
        } catch (...) {
            throw core::Failure(
                core::reportCurrentException(name + " képernyő", core::CallSite{name.c_str(), 0}));
        }
    };
    // The wrapper captured its own copy of the name, so moving it into the key leaves it intact;
    // adding a name again replaces its opener.
    screens_[std::move(name)] = std::move(named);
}

void registerShellScreens(ScreenRegistry& registry) {
    registry.add("nevjegy", [](ScreenContext& c) { nevjegy(c.state, c.parent); });
}

} // namespace wz::ui
