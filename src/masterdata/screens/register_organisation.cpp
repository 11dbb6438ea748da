#include "masterdata/screens/register_organisation.h"

#include "core/startup/main_window.h"
#include "core/ui/menu.h"
#include "core/ui/screen_registry.h"
#include "masterdata/screens/first_run_screen.h"
#include "masterdata/screens/organisation_choice_screen.h"
#include "masterdata/screens/settings_screen.h"

namespace wz::masterdata {
namespace {

void openFirstRun(ui::ScreenContext& c) {
    FirstRunScreen screen(c.session, c.parent);
    screen.run();
}

// Where no main window is found (a screen opened on its own) the caption goes nowhere.
class NoMainWindow : public core::MainWindowUi {
public:
    void setupMainWindow(std::string_view) override {}
    void setCaption(std::string_view) override {}
    void restoreMainWindow() override {}
};

void openOrganisationChoice(ui::ScreenContext& c) {
    NoMainWindow none;
    core::MainWindowUi* window = ui::mainWindowOf(c);
    OrganisationChoiceScreen screen(
        c.session, c.state, window ? *window : none, [&c] { openFirstRun(c); }, c.parent);
    screen.run();
    // The switch has ended the run; the menu must not go on.
    if (screen.ended())
        if (auto* menu = qobject_cast<ui::Menu*>(c.parent)) menu->closeMenu();
}

} // namespace

void registerOrganisationScreens(ui::ScreenRegistry& registry) {
    registry.add("ceg", [](ui::ScreenContext& c) {
        SettingsScreen screen(c.session, c.state, c.parent);
        screen.run();
    });
    registry.add("elszkod", openOrganisationChoice);
    registry.add("beallit", openFirstRun);
}

} // namespace wz::masterdata
