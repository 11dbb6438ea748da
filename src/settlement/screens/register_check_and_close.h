#pragma once
// Registers the file check `tblemez`, the period close `elszamzar` and the year-end close
// `evzaras`, so the menu opens them.
namespace wz::ui {
class ScreenRegistry;
}

namespace wz::settlement {

void registerCheckAndCloseScreens(ui::ScreenRegistry& registry);

} // namespace wz::settlement
