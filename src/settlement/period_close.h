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
// the last day in `tbzar`, reports it and removes the settlement copies in `tbfeladDir`.
PeriodClose closePeriod(store::Session& session, const std::string& cegPath,
                        const core::Period& period, const std::string& tbfeladDir,
                        core::Messages& messages);

// Removes the settlement files the program keeps in tbfelad ("Fej…txt", "Frg…txt" and their
// short copies), and nothing else: no other file, folder or link. A folder that resolves out
// of the folder holding it (a link to a shared or home folder) is left alone: false then.
bool removeSettlementCopies(const std::string& dir);

} // namespace wz::settlement
