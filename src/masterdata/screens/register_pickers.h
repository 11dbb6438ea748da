#pragma once
// The menu's screens of the item picker's part: the fund master "oep". The item picker itself
// is called by other screens through runItemPicker.
namespace wz::ui {
class ScreenRegistry;
} // namespace wz::ui

namespace wz::masterdata {

void registerPickerScreens(ui::ScreenRegistry& registry);

} // namespace wz::masterdata
