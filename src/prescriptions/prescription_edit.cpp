/*
 * Gives the entry and save rules one view of a prescription under edit: the header is whatever
 * record `forg` stands on, and its lines are found in `forgtet` through the header's number. The
 * line getters and setters act on the current `forgtet` record, so a caller first moves there with
 * goLine, goFirstLine, findLine or appendLine. lineRecnos underlies the search for lines and
 * itself moves the `forgtet` cursor.
 */
#include "prescriptions/prescription_edit.h"

#include "core/domain/item.h"
#include "core/domain/money.h"
#include "core/rules/text.h"

namespace wz::prescriptions {

PrescriptionEdit::PrescriptionEdit(store::Table& forg, store::Table& forgtet, store::Table& items,
                                   core::Messages& messages)
    : forg_(forg), forgtet_(forgtet), items_(&items), messages_(messages) {
    // lineRecnos seeks by number and walks neighbouring records, so this order must stay in force
    // as long as the object is used.
    if (forgtet_.order() != "sorszam") forgtet_.setOrder("sorszam");
}

std::string PrescriptionEdit::sorszam() const {
    return forg_.text("sorszam");
}

int PrescriptionEdit::jog() const {
    // The stored number is brought to scale 0 so that its units are the title itself; when that
    // gives no value, the title reads as 0.
    const auto v = domain::numberOr0(forg_, "jog").rescaled(0);
    return v ? static_cast<int>(v->units()) : 0;
}

bool PrescriptionEdit::repair() const {
    return !core::isBlank(domain::textOrBlank(forg_, "javitas"));
}

bool PrescriptionEdit::rental() const {
    return !domain::numberOr0(forg_, "kolcsho").isZero();
}

bool PrescriptionEdit::permit() const {
    return !core::isBlank(domain::textOrBlank(forg_, "egyengszam"));
}

bool PrescriptionEdit::correction() const {
    return domain::logicalOrFalse(forg_, "korr");
}

bool PrescriptionEdit::hr100() const {
    return domain::logicalOrFalse(forg_, "hr100");
}

core::Date PrescriptionEdit::date(std::string_view field) const {
    return forg_.date(field);
}

std::string PrescriptionEdit::text(std::string_view field) const {
    return std::string(core::trimRight(domain::textOrBlank(forg_, field)));
}

store::Decimal PrescriptionEdit::number(std::string_view field) const {
    return domain::numberOr0(forg_, field);
}

void PrescriptionEdit::setHeaderAmount(std::string_view field, const store::Decimal& value) {
    forg_.replace(field, domain::round2(value));
}

bool PrescriptionEdit::isNew() const {
    return forg_.recno() > store::kPendingBase;
}

std::vector<uint32_t> PrescriptionEdit::lineRecnos() {
    std::vector<uint32_t> out;
    const std::string key = sorszam();
    // A header without a number has no lines, rather than all lines whose number is blank.
    if (core::isBlank(key)) return out;
    const bool ownOnly = isNew();
    // Equal keys stay in record order in the tag, which is the order of entry.
    if (!forgtet_.seek(std::string(core::trimRight(key)))) return out;
    while (!forgtet_.eof() && core::sameText(forgtet_.text("sorszam"), key)) {
        // For a new prescription a foreign line with the same number is passed over, not taken as
        // the end, since own lines may follow it.
        if (!ownOnly || forgtet_.recno() > store::kPendingBase) out.push_back(forgtet_.recno());
        forgtet_.skip(1);
    }
    // Handing out record numbers instead of walking the cursor lets callers move, delete or
    // renumber lines while they loop.
    return out;
}

bool PrescriptionEdit::goFirstLine() {
    const auto recnos = lineRecnos();
    if (recnos.empty()) {
        if (isNew())
            forgtet_.goTo(0);
        else
            forgtet_.goTop();
        return false;
    }
    forgtet_.goTo(recnos.front());
    return true;
}

void PrescriptionEdit::appendLine() {
    forgtet_.appendBlank();
    // The header's number is copied as stored, leading blanks included, since it is the only link
    // by which lineRecnos finds the line again.
    forgtet_.replace("sorszam", sorszam());
}

uint32_t PrescriptionEdit::findLine(std::string_view cikk) {
    for (uint32_t r : lineRecnos()) {
        // The cursor stays on the line found; when none matches it is left elsewhere, so check the
        // result for 0 before using the line setters.
        forgtet_.goTo(r);
        if (core::sameText(forgtet_.text("cikk"), cikk)) return r;
    }
    return 0;
}

void PrescriptionEdit::setLineAmount(std::string_view field, const store::Decimal& value) {
    forgtet_.replace(field, domain::round2(value));
}

void PrescriptionEdit::setLineText(std::string_view field, std::string_view value) {
    forgtet_.replace(field, std::string(value));
}

std::string PrescriptionEdit::lineText(std::string_view field) const {
    return std::string(core::trimRight(domain::textOrBlank(forgtet_, field)));
}

store::Decimal PrescriptionEdit::lineNumber(std::string_view field) const {
    return domain::numberOr0(forgtet_, field);
}

} // namespace wz::prescriptions
