#pragma once
// The life of one prescription on the entry form, without the widgets: numbering and pre-filling
// a new one, the closed-period refusal of a modification, the re-record copy, the checks and
// completion that gate a save, the final number under the numbering lock, and deleting a
// prescription with its lines.
#include "core/rules/date.h"
#include "core/rules/period.h"
#include "core/store/numbering_lock.h"
#include "prescriptions/checks.h"
#include "prescriptions/prescription_edit.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace wz::store {
class Session;
}

namespace wz::prescriptions {

using core::kClosedPeriodRefusal;
inline constexpr std::string_view kNoLinesOnModify =
    "A vénynek nincs elszámolható tétele, kérjük törölje!";
inline constexpr std::string_view kNoSettleableLine = "A vénynek nincs elszámolható tétele!";
inline constexpr std::string_view kRepairNeedsTwoLines =
    "Javításnál 2 tétel felvitele (anyagköltség és óradíj) szükséges!\n"
    "A két tétel közül az egyik mennyisége lehet 0 is!";
inline constexpr std::string_view kDefaultPlace = "2000";

// The blank header just appended (current record of `forg`) gets the next number, the
// settlement date and place of the highest-numbered prescription (today and "2000" when there
// is none or it has no date) and legal title 1. Start-up's blank placeholder in the first
// record goes. Throws domain::SorszamOverflow when no number is left.
void prefillNewPrescription(store::Table& forg, core::Date today);

// A prescription dated on or before the end of the last closed period may not be modified.
bool inClosedPeriod(const PrescriptionEdit& edit, core::Date tbzar);

// "Az új tétel" + number + " számon felvéve." and the two lines that tell what to do next.
std::string rerecordNotice(std::string_view sorszam);

// What a new prescription moved to another number at its save says.
std::string renumberedNotice(std::string_view sorszam);

// Copies the current prescription with its lines under the next number, settlement date
// cleared, everything else kept; the copy becomes current. The number is taken under the
// numbering lock and the copy written before the lock goes, so no transaction may be open
// (Undo removes the copy by removeRerecordCopy). Returns the new number.
std::string makeRerecordCopy(PrescriptionEdit& edit);

// Deletes the current prescription's lines and its header.
void deletePrescription(PrescriptionEdit& edit);

// Removes a re-record copy for good: every open transaction is committed first, so nothing of
// the copy survives, then its lines and header are deleted and the last prescription in number
// order becomes current.
void removeRerecordCopy(store::Session& session, PrescriptionEdit& edit);

enum class SaveCheck {
    Ready,               // checked and completed: the commit may follow
    NoSettleableLine,    // error shown; the cursor goes to Undo
    RepairNeedsTwoLines, // error shown; the cursor goes to Undo
    RepairValueTooHigh,  // artam_vizs refused; the cursor goes to Undo
    FieldErrors,         // mezo_ell's list shown; the cursor goes to the grid
    FundItemMissing,     // the special lines failed: the whole edit must be undone
};

// Everything a Save does before its commit: totals, the line count checks, the repair value
// limit, the whole-prescription check, the special lines and the totals again.
SaveCheck checkForSave(PrescriptionEdit& edit, const CheckContext& ctx);

// Held from the final numbering of a new prescription until its commit has finished.
class NewNumber {
public:
    // Takes the numbering lock, reads the stored numbers again and, when another workstation
    // has saved the number shown meanwhile, moves the header and its lines to the next free
    // number. `renumbered()` then tells which.
    explicit NewNumber(PrescriptionEdit& edit);
    const std::optional<std::string>& renumbered() const { return renumbered_; }

private:
    store::NumberingLock lock_;
    std::optional<std::string> renumbered_;
};

// Checks a new prescription for its save and commits it under its final number: what a
// second workstation or a test does without the form. Returns the check's result; only Ready
// has committed, FundItemMissing has rolled the edit back.
SaveCheck saveNewPrescription(store::Session& session, PrescriptionEdit& edit,
                              const CheckContext& ctx);

} // namespace wz::prescriptions
