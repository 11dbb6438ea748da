#pragma once
// Registers the menu's withdrawal screen "venyvissza" with the registry.
namespace wz::ui {
class ScreenRegistry;
} // namespace wz::ui

namespace wz::prescriptions {

void registerCorrectionScreens(ui::ScreenRegistry& registry);

} // namespace wz::prescriptions
