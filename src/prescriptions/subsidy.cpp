/*
 * Prices the lines of a prescription and adds them up into its header. tbszamol feeds the current
 * line and its item to domain::computeLine and writes the results back; summaft then sums the
 * stored amounts, so lines are priced before they are totalled. The two lines of a repair are tied
 * together through edit.working(): the material line leaves its reference price, base support,
 * support code and serial there for the other line and for artam_vizs. summaft and recomputeAll
 * move the line pointer and end on the first line.
 */
#include "prescriptions/subsidy.h"

#include "core/domain/item.h"
#include "core/domain/item_codes.h"
#include "core/domain/legal_title.h"
#include "core/domain/money.h"
#include "core/rules/text.h"

#include <algorithm>
#include <cstdio>

namespace wz::prescriptions {
namespace {

using domain::Money;

Money money(const Decimal& d) {
    return Money::fromDecimal(d);
}

} // namespace

void tbszamol(PrescriptionEdit& edit) {
    store::Table& t = edit.lines();
    if (!t.hasRecord()) return;
    const std::string cikk = edit.lineText("cikk");
    const auto found = domain::lookupItem(edit.items(), cikk);
    // An unknown item is priced from a default Item, while computeLine receives a null pointer and
    // can tell the two cases apart.
    const domain::Item item = found.value_or(domain::Item{});
    const bool cap = domain::isCapCorrectionItem(cikk);
    const bool repair = edit.repair();
    const Decimal menny = edit.lineNumber("menny");
    auto& work = edit.working();

    // The stored values are read first because some lines keep them: the cap line keeps all five,
    // and a repair's material line keeps far, tbar and etbft. The rest are overwritten below.
    domain::LineValues l;
    l.far = money(edit.lineNumber("far"));
    l.tbar = money(edit.lineNumber("tbar"));
    l.tbft = money(edit.lineNumber("tbft"));
    l.kvaft = money(edit.lineNumber("kvaft"));
    l.etbft = money(edit.lineNumber("etbft"));

    // Base values. The cap correction line keeps what it was given at save.
    if (!cap) {
        if (repair) {
            const bool labour = edit.lineText("tip") == "D";
            if (labour) {
                l.far = item.far;
                l.tbar = item.tbar;
            } else {
                // Remembered for the 60 % limit below and for artam_vizs. A zero quantity counts
                // as one, so the base support is then the plain etbft.
                work.repairRefPrice = edit.lineNumber("etbar");
                const Decimal etbft = edit.lineNumber("etbft");
                work.repairBaseSupport = menny.isZero() ? etbft : etbft * menny;
            }
            // The support code's percentage as a fraction.
            l.tbft = l.far.times(Decimal(domain::supportPercent(edit.lineText("tbsz")), 2));
            l.kvaft = Money();
            if (!labour) {
                // The limit is 60 % of the base support. With etbft 1000 and quantity 2 the base
                // is 2000 and the limit 1200; a price of 3000 at 50 % gives 1500, which is cut to
                // 1200.
                const Money limit = money(Decimal(6, 1) * work.repairBaseSupport);
                if (l.tbft > limit) l.tbft = limit;
            }
        } else {
            // Outside repairs the item's prices replace whatever the line held, so a price written
            // into the line by hand does not survive this call.
            l.far = item.far;
            l.tbar = item.tbar;
            l.tbft = item.tbft;
            l.kvaft = Money();
        }
    }

    domain::TitleConditions c;
    c.jog = edit.jog();
    c.bdat = edit.date("bdat");
    c.repairOrRental = repair || edit.rental();
    // The permit's amount counts only under title 1; otherwise permitSupport keeps its default.
    if (c.jog == 1 && edit.permit()) c.permitSupport = money(work.amount);
    c.hr100 = edit.hr100();
    const domain::LineValues v =
        domain::computeLine(found ? &*found : nullptr, cikk, c, l, menny, &edit.messages());

    edit.setLineAmount("far", v.far.toDecimal());
    edit.setLineAmount("tbar", v.tbar.toDecimal());
    edit.setLineAmount("tbft", v.tbft.toDecimal());
    edit.setLineAmount("kvaft", v.kvaft.toDecimal());
    edit.setLineAmount("etbft", v.etbft.toDecimal());
    edit.setLineAmount("ertek", v.ertek.toDecimal());
    edit.setLineAmount("tbtam", v.tbtam.toDecimal());
    edit.setLineAmount("terit", v.terit.toDecimal());
}

void summaft(PrescriptionEdit& edit) {
    auto& work = edit.working();
    Decimal sertek, stbtam, sterit;
    // Starts from zero on each call, so repeated calls do not pile up.
    work.copay98 = Decimal();
    const bool repair = edit.repair();
    const auto recnos = edit.lineRecnos();
    for (uint32_t r : recnos) {
        edit.goLine(r);
        if (repair) {
            // The "A" line has to come before the other one in lineRecnos, because the other
            // branch copies what this one has just stored.
            if (edit.lineText("tip") == "A") {
                work.repairRefPrice = edit.lineNumber("etbar");
                const Decimal etbft = edit.lineNumber("etbft");
                const Decimal menny = edit.lineNumber("menny");
                work.repairBaseSupport = menny.isZero() ? etbft : etbft * menny;
                work.repairSupportCode = edit.lines().text("tbsz");
                work.rememberedSerial = edit.lineText("gyartszam");
            } else {
                if (edit.lineText("gyartszam") != core::trimRight(work.rememberedSerial))
                    edit.setLineText("gyartszam", work.rememberedSerial);
                // A new support code changes the line's support, so the line is priced again
                // before its amounts are added below.
                if (!core::sameText(edit.lines().text("tbsz"), work.repairSupportCode)) {
                    edit.setLineText("tbsz", work.repairSupportCode);
                    tbszamol(edit);
                }
            }
        }
        sertek = sertek + edit.lineNumber("ertek");
        stbtam = stbtam + edit.lineNumber("tbtam");
        sterit = sterit + edit.lineNumber("terit");
        // This sum is what specialLinesAtSave compares with the 5000 cap.
        if (domain::supportPercent(edit.lineText("tbsz")) == 98)
            work.copay98 = work.copay98 + edit.lineNumber("terit");
    }
    edit.setHeaderAmount("sertek", sertek);
    edit.setHeaderAmount("sterit", sterit);
    edit.setHeaderAmount("stbtam", stbtam);

    // A single line takes the prescribed quantity from the header, and also the header's fttt when
    // that begins with 2, 3 or 4 and the line has no fcikk yet. With several lines each one's own
    // quantity stands for the prescribed one.
    if (recnos.size() == 1) {
        edit.goLine(recnos.front());
        const std::string fttt = edit.text("fttt");
        if (!fttt.empty() && (fttt[0] == '2' || fttt[0] == '3' || fttt[0] == '4') &&
            core::isBlank(edit.lineText("fcikk")))
            edit.setLineText("fcikk", fttt);
        edit.setLineAmount("fmenny", edit.number("fmenny"));
    } else {
        for (uint32_t r : recnos) {
            edit.goLine(r);
            edit.setLineAmount("fmenny", edit.lineNumber("menny"));
        }
    }
    edit.goFirstLine();
}

// Pricing comes first because summaft adds up stored amounts and reprices only a repair line whose
// support code it has changed.
void recomputeAll(PrescriptionEdit& edit) {
    for (uint32_t r : edit.lineRecnos()) {
        edit.goLine(r);
        tbszamol(edit);
    }
    summaft(edit);
}

// Reads the current line: quantity 2 and etbft 1000 give 1200. A zero quantity gives zero here.
Decimal maxClaimableSupport(PrescriptionEdit& edit) {
    return domain::round2(edit.lineNumber("menny") * edit.lineNumber("etbft") * Decimal(6, 1));
}

// The lookup may find nothing; the null item and the code then go to allowedUnderTitle, which
// makes the decision.
bool jogvizs(PrescriptionEdit& edit, std::optional<std::string_view> cikk) {
    const std::string code = cikk ? std::string(*cikk) : edit.lineText("cikk");
    const auto item = domain::lookupItem(edit.items(), code);
    return domain::allowedUnderTitle(item ? &*item : nullptr, code, edit.jog(), &edit.messages());
}

bool artam_vizs(PrescriptionEdit& edit) {
    // Needs repairRefPrice from the material line and an up-to-date sertek, so it belongs after
    // summaft. Both sides are compared by size, which lets negative amounts pass the same test. A
    // reference price of 10000 gives a limit of 13000: a total of 13000 passes and 13001 brings
    // the warning.
    const Money limit = money(edit.working().repairRefPrice * Decimal(13, 1)).abs();
    if (money(edit.number("sertek")).abs() <= limit) return true;
    // Amounts on screen carry a decimal comma.
    std::string amount = limit.toDecimal().toString();
    std::replace(amount.begin(), amount.end(), '.', ',');
    char shown[40];
    std::snprintf(shown, sizeof shown, "%11s", amount.c_str());
    edit.messages().warning(std::string("A javítás értéke (anyag+óradíj) több,\n"
                                        "mint a termék hivatalos árának 130 %-a!\n") +
                                shown,
                            "Hiba");
    return false;
}

} // namespace wz::prescriptions
