#pragma once
// Registers the organisation screens: the settings "ceg", the organisation choice "elszkod"
// and the first-run screen "beallit" that start-up and the switch open.
namespace wz::ui {
class ScreenRegistry;
}

namespace wz::masterdata {

// Menu: "ceg" is "Rendszerjellemzők, elszámoló szervezet adatai" (letter J), "elszkod" is
// "Elszámolási kódok" (letter K).
void registerOrganisationScreens(ui::ScreenRegistry& registry);

} // namespace wz::masterdata
