#pragma once
// The life of one prescription on the entry form, without the widgets: numbering and pre-filling
// a new one, the closed-period refusal of a modification, the re-record copy, the checks and
// completion that gate a save, the final number under the numbering lock, and deleting a
// prescription with its lines.
#include "core/rules/date.h"
#include "core/rules/period.h"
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
// numbering lock and the copy committed, header and lines together, before the lock goes, so no
// transaction may be open (Undo removes the copy by removeRerecordCopy). Returns the new number.
std::string makeRerecordCopy(store::Session& session, PrescriptionEdit& edit);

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

// What a save reads at its check from the tables as they are committed then, not as they were
// when the edit began.
struct SaveContext {
    store::Table& ceg;                // the organisation record: the closed period's end
    bool vanbno = false;              // the diagnosis master is present
    store::Table* bnotorzs = nullptr; // ordered by `bno` when vanbno
};

struct SaveResult {
    SaveCheck check = SaveCheck::Ready;
    // A new prescription whose number another workstation saved meanwhile: the number it got.
    std::optional<std::string> renumbered;
    bool saved() const { return check == SaveCheck::Ready; }
};

// Saves the prescription being edited, a new one (its header appended in the session's open
// transaction) or a modified one: the checks and completion of checkForSave against the closed
// period committed now, then, for a new one, its final number under the numbering lock, and the
// commit of the whole edit; the header's lock goes after the commit. Only Ready has committed,
// FundItemMissing has rolled the whole edit back, any other result leaves the edit open as it
// was. The checks' boxes have been shown; telling a new number is the caller's.
SaveResult savePrescription(store::Session& session, PrescriptionEdit& edit,
                            const SaveContext& ctx);

} // namespace wz::prescriptions
