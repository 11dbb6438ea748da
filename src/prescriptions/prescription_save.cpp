/*
 * Carries a prescription from its pre-filled blank header to its committed save, and covers the
 * re-record copy and deletion. A save runs checkForSave first, which completes the totals and
 * special lines, and only a Ready result goes on to the commit. Numbers shown on the form are
 * provisional: the final one is settled inside commitNumbered, both for a new prescription and for
 * a copy. The functions share the cursors of the edit's tables, so several of them note the own
 * record and return to it before writing.
 */
#include "prescriptions/prescription_save.h"

#include "core/domain/item_codes.h"
#include "core/domain/prescription_number.h"
#include "core/rules/text.h"
#include "core/store/keep_place.h"
#include "core/store/numbering_lock.h"
#include "core/store/session.h"
#include "core/store/transaction_guard.h"
#include "prescriptions/special_lines.h"
#include "prescriptions/subsidy.h"

#include <vector>

namespace wz::prescriptions {

namespace {

// Values are taken by field position, and appendCopy writes them back by position, so they fit
// only a table with the same field layout.
std::vector<store::Value> currentValues(const store::Table& t) {
    std::vector<store::Value> out;
    out.reserve(size_t(t.fieldCount()));
    for (int i = 0; i < t.fieldCount(); ++i) out.push_back(t.get(i));
    return out;
}

void appendCopy(store::Table& t, const std::vector<store::Value>& values) {
    t.appendBlank();
    for (int i = 0; i < int(values.size()); ++i) t.replace(i, values[size_t(i)]);
}

// The prescription fee and cap correction lines do not count as items of their own when a save
// looks for something to settle.
bool settleable(std::string_view cikk) {
    return !core::sameText(cikk, domain::kPrescriptionFeeItem) &&
           !core::sameText(cikk, domain::kCapCorrectionItem);
}

// Whether a prescription other than the record `own` holds this number.
bool numberTakenByAnother(store::Table& forg, const std::string& sorszam, uint32_t own) {
    // The search changes order and record; the guard brings the caller back to the header being
    // saved.
    store::KeepPlace keep(forg);
    forg.setOrder("sorszam");
    if (!forg.seek(std::string(core::trimRight(sorszam)))) return false;
    // Several records may carry the number, the own header among them, so the walk goes on past
    // the own record until another one turns up or the number changes.
    for (; !forg.eof() && core::sameText(forg.text("sorszam"), sorszam); forg.skip(1))
        if (forg.recno() != own) return true;
    return false;
}

void renumber(PrescriptionEdit& edit, const std::string& number) {
    const std::vector<uint32_t> lines = edit.lineRecnos(); // this edit's own, read before the move
    // From here on lineRecnos would look for the new number and miss the lines still under the old
    // one.
    edit.header().replace("sorszam", number);
    for (uint32_t r : lines) {
        edit.goLine(r);
        edit.lines().replace("sorszam", number);
    }
}

} // namespace

void prefillNewPrescription(store::Table& forg, core::Date today) {
    // The searches below move the cursor, so the new header's record number is kept to return to
    // before the fields are written.
    const uint32_t own = forg.recno();
    {
        store::KeepPlace keep(forg);
        forg.goTo(1);
        // The first record goes only if it is live, has a blank number and is not the header just
        // appended, which is still blank itself.
        if (forg.hasRecord() && forg.recno() != own && !forg.deleted() &&
            core::isBlank(forg.text("sorszam")))
            forg.deleteRecord();
    }
    const std::string number = domain::nextSorszam(forg);
    core::Date datum = today;
    std::string place(kDefaultPlace);
    if (const int highest = domain::highestSorszam(forg); highest > 0) {
        store::KeepPlace keep(forg);
        forg.setOrder("sorszam");
        // Date and place are taken over together: if the highest-numbered header has no date, its
        // place is ignored too. With a date but a blank place, the default place remains.
        if (forg.seek(std::string(core::trimRight(domain::sorszamText(highest)))) &&
            !forg.date("datum").empty()) {
            datum = forg.date("datum");
            const std::string stored(core::trimRight(forg.text("forghely")));
            if (!stored.empty()) place = stored;
        }
    }
    // The replacements must land in the new header, wherever the number lookups left the cursor.
    forg.goTo(own);
    forg.replace("datum", datum);
    forg.replace("sorszam", number);
    forg.replace("forghely", place);
    forg.replace("jog", store::Decimal(1, 0));
}

bool inClosedPeriod(const PrescriptionEdit& edit, core::Date tbzar) {
    return core::inClosedPeriod(edit.date("datum"), tbzar);
}

std::string rerecordNotice(std::string_view sorszam) {
    return "Az új tétel" + std::string(sorszam) +
           " számon felvéve.\nA célnak megfelelően módosítsa,\nvagy ha téves felvitel, törölje ki!";
}

std::string makeRerecordCopy(store::Session& session, PrescriptionEdit& edit) {
    store::Table& forg = edit.header();
    store::Table& forgtet = edit.lines();
    // Header and lines are read into memory before anything is appended, because appending moves
    // both cursors off the original.
    std::vector<store::Value> header = currentValues(forg);
    std::vector<std::vector<store::Value>> lines;
    for (uint32_t r : edit.lineRecnos()) {
        forgtet.goTo(r);
        lines.push_back(currentValues(forgtet));
    }
    std::string number;
    // The number is drawn inside the callback, so it is chosen and written under the same lock and
    // no other workstation can get it in between.
    store::commitNumbered(session, forg, [&] {
        number = domain::nextSorszam(forg);
        header[size_t(forg.fieldIndex("sorszam"))] = store::Value(number);
        header[size_t(forg.fieldIndex("datum"))] = store::Value(store::Date());
        const int lineSorszam = forgtet.fieldIndex("sorszam");
        for (auto& line : lines) {
            line[size_t(lineSorszam)] = store::Value(number);
            appendCopy(forgtet, line);
        }
        // The header is appended last, which leaves `forg` standing on the copy.
        appendCopy(forg, header);
    });
    return number;
}

void deletePrescription(PrescriptionEdit& edit) {
    // The lines go first, as they are looked up through the number of the header that is still
    // current.
    for (uint32_t r : edit.lineRecnos()) {
        edit.goLine(r);
        edit.lines().deleteRecord();
    }
    edit.header().deleteRecord();
}

void removeRerecordCopy(store::Session& session, PrescriptionEdit& edit) {
    while (session.inTransaction()) session.commit();
    edit.header().unlockAll();
    store::TransactionGuard removal(session); // the lines and the header go in one commit
    deletePrescription(edit);
    removal.commit();
    store::Table& forg = edit.header();
    // goBottom follows the active order, so without this it could land on a record other than the
    // highest number; the order stays switched afterwards.
    if (forg.order() != "sorszam") forg.setOrder("sorszam");
    forg.goBottom();
}

std::string renumberedNotice(std::string_view sorszam) {
    return "Az új tétel" + std::string(sorszam) + " számon felvéve.";
}

SaveCheck checkForSave(PrescriptionEdit& edit, const CheckContext& ctx) {
    // Each check below returns at the first failure, so their order decides which message the user
    // sees. The special lines are written only once all the checks have passed.
    summaft(edit);
    int count = 0;
    uint32_t labour = 0;
    uint32_t second = 0;
    for (uint32_t r : edit.lineRecnos()) {
        edit.goLine(r);
        if (!settleable(edit.lineText("cikk"))) continue;
        ++count;
        // Remembers the second settleable line as a fallback for the repair value check when no
        // line has type "D".
        if (count == 2) second = r;
        if (edit.lineText("tip") == "D" && labour == 0) labour = r;
    }
    core::Messages& say = edit.messages();
    if (count == 0) {
        say.error(kNoSettleableLine, "Hiba");
        return SaveCheck::NoSettleableLine;
    }
    if (edit.repair() && count == 1) {
        say.error(kRepairNeedsTwoLines, "Hiba");
        return SaveCheck::RepairNeedsTwoLines;
    }
    if (edit.repair() && count == 2) {
        edit.goLine(labour ? labour : second);
        if (!artam_vizs(edit)) return SaveCheck::RepairValueTooHigh;
    }
    // mezo_ell returns true when it found errors, the opposite sense of the calls around it.
    if (mezo_ell(edit, ctx)) return SaveCheck::FieldErrors;
    if (!specialLinesAtSave(edit)) return SaveCheck::FundItemMissing;
    // The special lines may have changed what the totals are built from, so they are computed
    // again before the commit.
    summaft(edit);
    return SaveCheck::Ready;
}

SaveResult savePrescription(store::Session& session, PrescriptionEdit& edit,
                            const SaveContext& ctx) {
    SaveResult result;
    result.check =
        checkForSave(edit, CheckContext{committedTbzar(ctx.ceg), ctx.vanbno, ctx.bnotorzs});
    // Only this failure can come after special lines were partly written, so it alone undoes the
    // edit; after the others the user can correct and save again.
    if (result.check == SaveCheck::FundItemMissing) session.rollbackAll();
    if (result.check != SaveCheck::Ready) return result;
    store::Table& forg = edit.header();
    // This has to be asked before the commit, as a header counts as new only while its record is
    // pending.
    if (edit.isNew()) {
        // The number shown was read without the lock, and the checks' boxes were shown
        // without it: settle the number only now, and hold the lock to the commit.
        store::commitNumbered(session, forg, [&] {
            const uint32_t own = forg.recno();
            // If the number is still free, it is kept and `renumbered` stays empty.
            if (!numberTakenByAnother(forg, forg.text("sorszam"), own)) return;
            const std::string number = domain::nextSorszam(forg);
            // renumber writes to the current header, so the cursor must be back on the own record
            // after the number lookup. If 120 was taken and 121 is next, the header and all its
            // lines move to 121.
            forg.goTo(own);
            renumber(edit, number);
            result.renumbered = number;
        });
    } else {
        while (session.inTransaction()) session.commit();
    }
    // The locks stayed until the commit had written the header, so nobody changed it between.
    forg.unlockAll();
    edit.goFirstLine();
    return result;
}

} // namespace wz::prescriptions
