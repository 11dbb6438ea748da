#pragma once
// Registers the e-prescription import screens with the menu's registry under their names.
namespace wz::ui {
class ScreenRegistry;
}

namespace wz::eprescription {

void registerEPrescriptionScreens(ui::ScreenRegistry& registry);

} // namespace wz::eprescription
