#pragma once
// Checks of a prescription: its identifier, a duplicate identifier, the manufacturing number
// requirement of a line, and the whole-prescription check that gates every save.
#include "core/rules/date.h"
#include "core/store/table.h"
#include "prescriptions/prescription_edit.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wz::prescriptions {

// A prescription identifier: empty, or 13 characters beginning with "2" with an EAN-13 check
// digit, or 18 beginning with "21", "22", "27" or "9" with a 3-1 weighted check digit.
bool orvell(std::string_view orvos);

// Whether a prescription other than the current record of `forg` has this identifier; the
// first one in identifier order decides. A blank identifier is never a duplicate. The order and
// position of `forg` are kept.
bool orvvan(store::Table& forg, std::string_view orvos);

// Whether the current line needs a manufacturing number and has none: the number being typed
// when given, else the stored one.
bool gysz_ell(PrescriptionEdit& edit, std::optional<std::string_view> typedNumber = std::nullopt);

// Whether a line's VAT code is accepted for an item code at a settlement date.
bool vatAccepted(std::string_view afa, std::string_view cikk, core::Date datum, bool correction);

// The end of the last closed settlement period as committed now: the organisation record `ceg`
// is read again, so a period another workstation closed meanwhile counts at once.
core::Date committedTbzar(store::Table& ceg);

struct CheckContext {
    core::Date tbzar;                 // end of the last closed settlement period (`ceg`)
    bool vanbno = false;              // the diagnosis master is present
    store::Table* bnotorzs = nullptr; // ordered by `bno` when vanbno
};

// Every problem of the prescription, one line each, in the order they are checked.
std::vector<std::string> prescriptionProblems(PrescriptionEdit& edit, const CheckContext& ctx);

// True when the prescription has errors, after showing them all in one box.
bool mezo_ell(PrescriptionEdit& edit, const CheckContext& ctx);

} // namespace wz::prescriptions
