/*
 * Brings a prescription's special lines in step with its header at save: stale ones are removed,
 * the totals are recomputed, and a fee line or a cap line is appended from the fund's table when
 * it is due. The order matters because the cap test reads working().copay98, which summaft fills,
 * so summaft runs after the removals and again at the end. The fee applies before
 * kCopaymentCapFrom and the cap from that day on, so one save appends at most one of them.
 */
#include "prescriptions/special_lines.h"

#include "core/domain/item.h"
#include "core/domain/item_codes.h"
#include "core/domain/legal_dates.h"
#include "core/domain/money.h"
#include "core/domain/text.h"
#include "core/rules/text.h"
#include "prescriptions/subsidy.h"

namespace wz::prescriptions {
namespace {

using domain::kCapCorrectionItem;
using domain::kPrescriptionFeeItem;

std::optional<domain::Item> fundItem(PrescriptionEdit& edit, std::string_view cikk) {
    store::Table* source = edit.fundSource();
    if (!source) return std::nullopt;
    return domain::lookupItem(*source, cikk);
}

// The delete acts on the record findLine leaves current, so nothing may move the line pointer
// between the two calls. A line that is not there leaves the edit untouched.
void removeLine(PrescriptionEdit& edit, std::string_view cikk) {
    if (edit.findLine(cikk) == 0) return;
    edit.lines().deleteRecord();
    summaft(edit);
}

// Leaves the new line current with quantity 1 and no amounts. The caller sets the amounts itself
// straight afterwards, since tbszamol is not run on these lines here.
void appendFrom(PrescriptionEdit& edit, const domain::Item& item) {
    edit.appendLine();
    edit.setLineText("cikk", item.cikk);
    edit.setLineText("cikknev", item.cikknev);
    edit.setLineText("kisz", item.kisz);
    edit.setLineAmount("menny", Decimal(1, 0));
    // The fund lists its VAT as a number; lines carry it as a three-character code.
    edit.setLineText("afa", domain::code3(item.afa));
}

} // namespace

bool specialLinesAtSave(PrescriptionEdit& edit) {
    // The correction code for the cap line comes from the lines as they stand now, before the
    // special lines of an earlier save are taken away.
    std::string firstKorr;
    for (uint32_t r : edit.lineRecnos()) {
        edit.goLine(r);
        if (!core::isBlank(edit.lineText("korr"))) {
            firstKorr = edit.lineText("korr");
            break;
        }
    }
    const int jog = edit.jog();
    const core::Date kdat = edit.date("kdat");
    // The first day counts and the cap's first day does not.
    const bool feeDate = kdat >= domain::kPrescriptionFeeFrom && kdat < domain::kCopaymentCapFrom;

    // A fee line that is still due stays, and the findLine test below then prevents a second one.
    // The cap line is always taken away, because its amount depends on the other lines and has to
    // be worked out afresh.
    if (jog != 5 || !feeDate || edit.correction()) removeLine(edit, kPrescriptionFeeItem);
    removeLine(edit, kCapCorrectionItem);
    // Without this the co-payment would still hold a cap line that has just gone.
    summaft(edit);

    if (edit.findLine(kPrescriptionFeeItem) == 0 && !edit.repair() && !edit.permit() &&
        !edit.correction() && jog == 5 && feeDate) {
        const auto fee = fundItem(edit, kPrescriptionFeeItem);
        if (!fee) {
            edit.messages().error("Hiányzik az OEP törzsből a VÉNYDIJ!", "Hiba");
            return false;
        }
        appendFrom(edit, *fee);
        edit.setLineAmount("far", fee->far.toDecimal());
        edit.setLineAmount("tbar", fee->tbar.toDecimal());
        edit.setLineAmount("tbft", Decimal());
        edit.setLineAmount("kvaft", Decimal());
        edit.setLineAmount("etbft", Decimal());
        edit.setLineText("tbsz", domain::code3(fee->tbsz));
        edit.setLineAmount("ertek", fee->far.toDecimal());
        edit.setLineAmount("tbtam", Decimal());
        edit.setLineAmount("terit", fee->far.toDecimal());
    }

    const Decimal copay = edit.working().copay98;
    const Decimal cap = Decimal(5000, 0);
    // A co-payment of exactly 5000 adds no line.
    if (!edit.permit() && kdat >= domain::kCopaymentCapFrom && (jog == 1 || jog == 5 || jog == 6) &&
        copay > cap) {
        const auto item = fundItem(edit, kCapCorrectionItem);
        if (!item) {
            edit.messages().error("Hiányzik az OEP törzsből az\n"
                                  "5.000 Ft maximált térítési díj miatti korrekciós tétel!\n"
                                  "TTT = " +
                                      std::string(kCapCorrectionItem),
                                  "Hiba");
            return false;
        }
        // With a co-payment of 6200, extra is 1200: the new line adds 1200 to the fund's share and
        // takes 1200 off the patient's, while its own value stays zero.
        const Decimal extra = domain::round2(copay - cap);
        appendFrom(edit, *item);
        edit.setLineAmount("far", Decimal());
        edit.setLineAmount("tbar", Decimal());
        edit.setLineAmount("tbft", extra);
        edit.setLineText("tbsz", " 98");
        edit.setLineAmount("kvaft", Decimal());
        edit.setLineAmount("etbft", extra);
        edit.setLineAmount("ertek", Decimal());
        edit.setLineAmount("tbtam", extra);
        edit.setLineAmount("terit", -extra);
        // Stays blank when no line carried a correction code.
        if (edit.correction()) edit.setLineText("korr", firstKorr);
    }

    // Takes the appended line into the header totals and puts the pointer back on the first line.
    summaft(edit);
    return true;
}

} // namespace wz::prescriptions
