#pragma once
// The screens that the menu and other screens open by name. A subsystem registers its screens
// at start-up; a name that nobody registered is a screen still to be built, and whoever asks
// for it says so instead of pretending.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace wz::store {
class Session;
}
namespace wz::core {
struct RunState;
class MainWindowUi;
} // namespace wz::core

namespace wz::ui {

struct ScreenContext {
    QWidget* parent;
    store::Session& session;
    core::RunState& state;
    // The reindex opened from the menu asks before it starts and takes every table.
    bool askFirst = false;
    bool allTables = false;
};

// The main window of the run, for the screens that set its caption or end the run: the nearest
// widget from the context's parent upwards that is one; nullptr when there is none.
core::MainWindowUi* mainWindowOf(const ScreenContext& context);

// Opens the screen modally and returns when it has closed.
using ScreenOpener = std::function<void(ScreenContext&)>;

class ScreenRegistry {
public:
    // A failure inside the screen leaves it as a failure report that names the screen, the
    // routine its user and the service engineer know.
    void add(std::string name, ScreenOpener opener);
    const ScreenOpener* find(std::string_view name) const {
        auto it = screens_.find(std::string(name));
        return it == screens_.end() ? nullptr : &it->second;
    }
    bool has(std::string_view name) const { return find(name) != nullptr; }
    // Every registered name, in alphabetical order.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& [name, opener] : screens_) out.push_back(name);
        return out;
    }

private:
    std::map<std::string, ScreenOpener> screens_;
};

// The names of the registered screens being run, the innermost last: a screen opened over
// another through the registry stands above it until it closes. F1 opens the manual at the
// innermost one's chapter.
const std::vector<std::string>& runningScreens();

// The screens of the shell itself: the about box "nevjegy".
void registerShellScreens(ScreenRegistry& registry);

} // namespace wz::ui
