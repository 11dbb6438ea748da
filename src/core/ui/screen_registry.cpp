/*
 * Wraps each registered screen opener so that its name sits on a shared stack while it runs and
 * any other exception leaves it as a core::Failure.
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

namespace {

std::vector<std::string>& screenStack() {
    static std::vector<std::string> stack;
    return stack;
}

// Keeps a screen's name on the stack while it runs, however it ends.
class Running {
public:
    explicit Running(const std::string& name) { screenStack().push_back(name); }
    ~Running() { screenStack().pop_back(); }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
};

} // namespace

// The reference is to the live stack, which changes as screens open and close.
const std::vector<std::string>& runningScreens() {
    return screenStack();
}

void ScreenRegistry::add(std::string name, ScreenOpener opener) {
    ScreenOpener named = [name, opener = std::move(opener)](ScreenContext& context) {
        // Outside the try, so the name is still on the stack while the handlers below run.
        const Running running(name);
        try {
            opener(context);
        } catch (const core::Failure&) {
            // If "a" opens "b", b's wrapper makes the report and a's passes it on unchanged.
            throw; // it names its own place
        } catch (...) {
            throw core::Failure(
                core::reportCurrentException(name + " képernyő", core::CallSite{name.c_str(), 0}));
        }
    };
    // The closure already holds its own copy of the name; adding a name again replaces its opener.
    screens_[std::move(name)] = std::move(named);
}

void registerShellScreens(ScreenRegistry& registry) {
    registry.add("nevjegy", [](ScreenContext& c) { nevjegy(c.state, c.parent); });
}

} // namespace wz::ui
