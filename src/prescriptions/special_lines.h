#pragma once
// The two lines the fund's rules add at save: the prescription fee line and the co-payment cap
// correction line, both taken from the fund's product source table.
#include "prescriptions/prescription_edit.h"

namespace wz::prescriptions {

// Removes and adds the fee line and the cap correction line, then runs summaft. Runs after the
// save checks have passed. False when a needed item is missing from the fund's product source
// table: the error has been shown and the caller must undo the whole edit (roll back its
// transaction), because lines may already have been removed.
[[nodiscard]] bool specialLinesAtSave(PrescriptionEdit& edit);

} // namespace wz::prescriptions
