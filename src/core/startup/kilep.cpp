/*
 * Ends a run; the rollback comes before the tables close, the state is emptied last.
 */
#include "core/startup/kilep.h"

namespace wz::core {

bool kilep(RunState& state, store::Session& session, MainWindowUi& window) {
    window.restoreMainWindow();
    session.rollbackAll();
    session.closeAll();
    state = RunState{};
    return true;
}

} // namespace wz::core
