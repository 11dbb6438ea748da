#include "prescriptions/special_lines.h"

#include "core/rules/text.h"
#include "prescriptions/item_master.h"
#include "prescriptions/money.h"
#include "prescriptions/subsidy.h"

namespace wz::prescriptions {
namespace {

constexpr core::Date kFeeFrom(2007, 3, 29);
constexpr core::Date kFeeUntil(2009, 8, 16); // first day without the fee
constexpr core::Date kCapFrom(2009, 8, 16);

std::optional<ItemValues> fundItem(PrescriptionEdit& edit, std::string_view cikk) {
    store::Table* source = edit.fundSource();
    if (!source) return std::nullopt;
    return lookupItem(*source, cikk);
}

// The fund lists its support and VAT as numbers; lines carry them right-aligned in three.
std::string threeWide(std::string_view code) {
    const auto t = core::trim(code);
    return t.size() >= 3 ? std::string(t) : std::string(3 - t.size(), ' ') + std::string(t);
}

void removeLine(PrescriptionEdit& edit, std::string_view cikk) {
    if (edit.findLine(cikk) == 0) return;
    edit.lines().deleteRecord();
    summaft(edit);
}

void appendFrom(PrescriptionEdit& edit, const ItemValues& item) {
    edit.appendLine();
    edit.setLineText("cikk", item.cikk);
    edit.setLineText("cikknev", item.cikknev);
    edit.setLineText("kisz", item.kisz);
    edit.setLineAmount("menny", Decimal(1, 0));
    edit.setLineText("afa", threeWide(item.afa));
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
    const bool feeDate = kdat >= kFeeFrom && kdat < kFeeUntil;

    if (jog != 5 || !feeDate || edit.correction()) removeLine(edit, kFeeItem);
    removeLine(edit, kCapItem);
    // Without this the co-payment would still hold a cap line that has just gone.
    summaft(edit);

    if (edit.findLine(kFeeItem) == 0 && !edit.repair() && !edit.permit() && !edit.correction() &&
        jog == 5 && feeDate) {
        const auto fee = fundItem(edit, kFeeItem);
        if (!fee) {
            edit.messages().error("Hiányzik az OEP törzsből a VÉNYDIJ!", "Hiba");
            return false;
        }
        appendFrom(edit, *fee);
        edit.setLineAmount("far", fee->far);
        edit.setLineAmount("tbar", fee->tbar);
        edit.setLineAmount("tbft", Decimal());
        edit.setLineAmount("kvaft", Decimal());
        edit.setLineAmount("etbft", Decimal());
        edit.setLineText("tbsz", threeWide(fee->tbsz));
        edit.setLineAmount("ertek", fee->far);
        edit.setLineAmount("tbtam", Decimal());
        edit.setLineAmount("terit", fee->far);
    }

    const Decimal copay = edit.working().copay98;
    const Decimal cap = Decimal(5000, 0);
    if (!edit.permit() && kdat >= kCapFrom && (jog == 1 || jog == 5 || jog == 6) && copay > cap) {
        const auto item = fundItem(edit, kCapItem);
        if (!item) {
            edit.messages().error("Hiányzik az OEP törzsből az\n"
                                  "5.000 Ft maximált térítési díj miatti korrekciós tétel!\n"
                                  "TTT = 310196026",
                                  "Hiba");
            return false;
        }
        const Decimal extra = round2(sub(copay, cap));
        appendFrom(edit, *item);
        edit.setLineAmount("far", Decimal());
        edit.setLineAmount("tbar", Decimal());
        edit.setLineAmount("tbft", extra);
        edit.setLineText("tbsz", " 98");
        edit.setLineAmount("kvaft", Decimal());
        edit.setLineAmount("etbft", extra);
        edit.setLineAmount("ertek", Decimal());
        edit.setLineAmount("tbtam", extra);
        edit.setLineAmount("terit", neg(extra));
        if (edit.correction()) edit.setLineText("korr", firstKorr);
    }

    summaft(edit);
    return true;
}

} // namespace wz::prescriptions
