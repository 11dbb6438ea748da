#pragma once
// The end of a program run.
#include "core/rules/run_state.h"
#include "core/startup/main_window.h"
#include "core/store/session.h"

namespace wz::core {

// Restores the main window, rolls back what is still pending, closes every table and releases
// the global values. Returns true.
bool kilep(RunState& state, store::Session& session, MainWindowUi& window);

} // namespace wz::core
