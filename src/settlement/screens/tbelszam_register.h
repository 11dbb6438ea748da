#pragma once
// Registers the settlement screen `tbelszam` and the e-report screen `jelent`.
namespace wz::ui {
class ScreenRegistry;
}

namespace wz::settlement {

void registerTbelszamScreens(ui::ScreenRegistry& registry);

} // namespace wz::settlement
