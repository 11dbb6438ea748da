#pragma once
// The service tools' screens by routine name: backup "mentes", restore "mentvissza", reindex
// "indexel", documentation "pad", the service console "dbu" and its conversions "c128", "iso".
namespace wz::ui {
class ScreenRegistry;
}

namespace wz::service {

// The registry must outlive the screens: the console opens screens by name through it.
void registerServiceToolScreens(ui::ScreenRegistry& registry);

} // namespace wz::service
