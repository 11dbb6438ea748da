#pragma once
// Registers the master data screens with the menu's registry under their names.
namespace wz::ui {
class ScreenRegistry;
}

namespace wz::masterdata {

void registerMasterDataScreens(ui::ScreenRegistry& registry);

} // namespace wz::masterdata
