#pragma once
// The update screens opened from the menu: "ftp" and, in developer mode, "install".
namespace wz::ui {
class ScreenRegistry;
}

namespace wz::service {

void registerUpdateScreens(ui::ScreenRegistry& registry);

} // namespace wz::service
