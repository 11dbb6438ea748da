#pragma once
// Registers the item master screen "cikkek" and the repricing screen "atarazas" with the
// menu's registry. The item picker is passed in, so the item screen does not depend on how the
// picker is built.
#include <functional>
#include <string>
#include <string_view>

class QWidget;

namespace wz::store {
class Session;
} // namespace wz::store

namespace wz::core {
class Clock;
struct RunState;
} // namespace wz::core

namespace wz::ui {
class ScreenRegistry;
} // namespace wz::ui

namespace wz::masterdata {

// The item picker over `parent`: the chosen code or nine blanks, the alias `cikkek` of the
// session left on the chosen item in its former order.
using ItemPickerRunner = std::function<std::string(store::Session& session, core::RunState& state,
                                                   std::string_view parameter, QWidget* parent)>;

// `clock` gives the date the repricing screen offers (the machine's clock when null); it must
// outlive the registry.
void registerItemScreens(ui::ScreenRegistry& registry, ItemPickerRunner runPicker,
                         const core::Clock* clock = nullptr);

} // namespace wz::masterdata
