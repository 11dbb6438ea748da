#pragma once
// The correction copy of a settled prescription: the header and every line under a new serial
// number, the header marked as a correction with the settlement date given, each line carrying
// the correction code. A settled prescription is never changed in place; this copy is how it is
// withdrawn ("44") or corrected (any other code, then edited in the entry form).
#include "core/domain/correction_codes.h"
#include "core/rules/messages.h"
#include "core/store/dbf/value.h"

#include <string>
#include <string_view>

namespace wz::store {
class Session;
class Table;
} // namespace wz::store

namespace wz::prescriptions {

using domain::isWithdrawalCode;
using domain::kWithdrawalCode;

// The codes the correction type picker lists for a prescription's `javitas` and its current
// line's `tip`: the first character they must begin with, or 0 for every code.
char correctionCodeKind(std::string_view javitas, std::string_view tip);

enum class CopyOutcome {
    Made,
    NoLines,  // the prescription has no lines: warned, nothing added
    Declined, // the user answered No
};

struct CopyResult {
    CopyOutcome outcome = CopyOutcome::Declined;
    std::string sorszam; // the copy's number, empty unless made
};

// Copies the prescription `forg` stands on (with its lines in `forgtet`, which is ordered by
// `sorszam`) after asking the user. The new number is read under the numbering lock of `forg`
// and the header and all its lines are committed together, so another workstation adding at
// the same moment never gets the same number and a failure leaves nothing half made. Both
// tables are left on the source prescription in their former orders.
CopyResult makeCorrectionCopy(store::Session& session, store::Table& forg, store::Table& forgtet,
                              std::string_view code, store::Date datum, core::Messages& messages);

} // namespace wz::prescriptions
