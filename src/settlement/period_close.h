#pragma once
// Closing a settlement period: the end of the last closed period `tbzar` of the organisation
// moves to the period's last day, and the settlement files kept in tbfelad are removed. After
// it the prescriptions of the closed period can no longer be modified.
#include "core/rules/messages.h"
#include "core/rules/period.h"
#include "core/store/session.h"

#include <string>

namespace wz::settlement {

// The period after `tbzar` of the organisation's `ceg`, by its settlement frequency.
core::Period proposeClosePeriod(store::Session& session, const std::string& cegPath);

enum class PeriodClose { BadPeriod, Closed };

// Refuses a period whose last day is not after its first ("Hibás időszak!"); otherwise stores
// the last day in `tbzar`, reports it and empties `tbfeladDir`.
PeriodClose closePeriod(store::Session& session, const std::string& cegPath,
                        const core::Period& period, const std::string& tbfeladDir,
                        core::Messages& messages);

// Removes every file (not the folders) of a directory; a missing directory has none.
void removeFilesOf(const std::string& dir);

} // namespace wz::settlement
