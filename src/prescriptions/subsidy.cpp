#include "prescriptions/subsidy.h"

#include "core/rules/text.h"
#include "prescriptions/item_master.h"
#include "prescriptions/money.h"

#include <cstdio>

namespace wz::prescriptions {
namespace {

constexpr std::string_view kNoSuchItem = "Nincs ilyen cikk!";

std::string noSuchItemTitle(std::string_view cikk) {
    return "Hiba! Cikk=" + std::string(core::trimRight(cikk));
}

// The values of one line while it is computed; written back rounded at the end.
struct Line {
    Decimal far, tbar, tbft, kvaft, etbft;
};

} // namespace

void tbszamol(PrescriptionEdit& edit) {
    store::Table& t = edit.lines();
    if (!t.hasRecord()) return;
    const std::string cikk = edit.lineText("cikk");
    auto found = lookupItem(edit.items(), cikk);
    if (!found) edit.messages().warning(kNoSuchItem, noSuchItemTitle(cikk));
    const ItemValues item = found.value_or(ItemValues{});
    const bool cap = cikk == kCapItem;
    const bool repair = edit.repair();
    const bool repairOrRental = repair || edit.rental();
    const Decimal menny = edit.lineNumber("menny");
    auto& work = edit.working();

    Line l{edit.lineNumber("far"), edit.lineNumber("tbar"), edit.lineNumber("tbft"),
           edit.lineNumber("kvaft"), edit.lineNumber("etbft")};

    // Base values. The cap correction line keeps what it was given at save.
    if (!cap) {
        if (repair) {
            const bool labour = edit.lineText("tip") == "D";
            if (labour) {
                l.far = item.far;
                l.tbar = item.tbar;
            } else {
                work.repairRefPrice = edit.lineNumber("etbar");
                work.repairBaseSupport = menny.isZero() ? l.etbft : mul(l.etbft, menny);
            }
            const Decimal pct(supportPercent(edit.lineText("tbsz")), 2); // percent as a fraction
            l.tbft = round2(mul(l.far, pct));
            l.kvaft = Decimal();
            if (!labour) {
                const Decimal limit = round2(mul(dec("0.6"), work.repairBaseSupport));
                if (l.tbft > limit) l.tbft = limit;
            }
        } else {
            l.far = item.far;
            l.tbar = item.tbar;
            l.tbft = item.tbft;
            l.kvaft = Decimal();
        }
    }

    // Legal title: the first matching row applies.
    const auto fullTo = [&l](const Decimal& target) {
        l.kvaft = round2(sub(target, l.tbft));
        l.tbft = target;
    };
    const auto none = [&l] {
        l.kvaft = Decimal();
        l.tbft = Decimal();
    };
    switch (edit.jog()) {
    case 1:
        if (edit.permit()) l.tbft = round2(work.amount);
        break;
    case 2:
        if (!item.rhon)
            none();
        else
            fullTo(l.far);
        break;
    case 3:
        if (!item.rkgy)
            none();
        else if (edit.date("bdat") < core::Date(2006, 7, 1))
            fullTo(l.far);
        else
            fullTo(l.tbar);
        break;
    case 4:
        if (!item.ruba)
            l.tbft = Decimal();
        else
            l.tbft = l.far < l.tbar ? l.far : l.tbar;
        break;
    case 5:
    case 6: {
        if (cap) break;
        const bool allowed = edit.jog() == 5 ? item.r100 : item.r90;
        if (!allowed)
            l.tbft = Decimal();
        else if (!repairOrRental)
            l.tbft = edit.jog() == 5 ? item.r100ft : item.r90ft;
        break;
    }
    case 7:
    case 8: {
        const bool eu = edit.jog() == 7 ? item.r90 : item.r100;
        const Decimal euft = edit.jog() == 7 ? item.r90ft : item.r100ft;
        if (!(item.rkgy && eu)) {
            none();
        } else {
            l.kvaft = round2(sub(l.tbar, repairOrRental ? l.tbft : euft));
            l.tbft = l.tbar;
            l.etbft = euft;
        }
        break;
    }
    case 9:
        if (edit.hr100()) {
            l.kvaft = l.far;
            l.tbft = l.far;
        } else {
            fullTo(l.far);
        }
        break;
    default:
        break;
    }

    edit.setLineAmount("far", l.far);
    edit.setLineAmount("tbar", l.tbar);
    edit.setLineAmount("tbft", l.tbft);
    edit.setLineAmount("kvaft", l.kvaft);
    edit.setLineAmount("etbft", l.etbft);
    // The results from the values as stored, so the share is exactly value minus support.
    const Decimal ertek = round2(mul(menny, edit.lineNumber("far")));
    const Decimal tbtam = round2(mul(menny, edit.lineNumber("tbft")));
    edit.setLineAmount("ertek", ertek);
    edit.setLineAmount("tbtam", tbtam);
    edit.setLineAmount("terit", sub(ertek, tbtam));
}

void summaft(PrescriptionEdit& edit) {
    auto& work = edit.working();
    Decimal sertek, stbtam, sterit;
    work.copay98 = Decimal();
    const bool repair = edit.repair();
    const auto recnos = edit.lineRecnos();
    for (uint32_t r : recnos) {
        edit.goLine(r);
        if (repair) {
            if (edit.lineText("tip") == "A") {
                work.repairRefPrice = edit.lineNumber("etbar");
                const Decimal etbft = edit.lineNumber("etbft");
                const Decimal menny = edit.lineNumber("menny");
                work.repairBaseSupport = menny.isZero() ? etbft : mul(etbft, menny);
                work.repairSupportCode = edit.lines().text("tbsz");
                work.rememberedSerial = edit.lineText("gyartszam");
            } else {
                if (edit.lineText("gyartszam") != core::trimRight(work.rememberedSerial))
                    edit.setLineText("gyartszam", work.rememberedSerial);
                if (!core::sameText(edit.lines().text("tbsz"), work.repairSupportCode)) {
                    edit.setLineText("tbsz", work.repairSupportCode);
                    tbszamol(edit);
                }
            }
        }
        sertek = add(sertek, edit.lineNumber("ertek"));
        stbtam = add(stbtam, edit.lineNumber("tbtam"));
        sterit = add(sterit, edit.lineNumber("terit"));
        if (supportPercent(edit.lineText("tbsz")) == 98)
            work.copay98 = add(work.copay98, edit.lineNumber("terit"));
    }
    edit.setHeaderAmount("sertek", sertek);
    edit.setHeaderAmount("sterit", sterit);
    edit.setHeaderAmount("stbtam", stbtam);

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

void recomputeAll(PrescriptionEdit& edit) {
    for (uint32_t r : edit.lineRecnos()) {
        edit.goLine(r);
        tbszamol(edit);
    }
    summaft(edit);
}

Decimal maxClaimableSupport(PrescriptionEdit& edit) {
    return round2(mul(mul(edit.lineNumber("menny"), edit.lineNumber("etbft")), dec("0.6")));
}

bool jogvizs(PrescriptionEdit& edit, std::optional<std::string_view> cikk) {
    const std::string code = cikk ? std::string(*cikk) : edit.lineText("cikk");
    const auto item = lookupItem(edit.items(), code);
    if (!item) {
        edit.messages().warning(kNoSuchItem, noSuchItemTitle(code));
        return false;
    }
    bool ok = true;
    std::string_view message;
    switch (edit.jog()) {
    case 2:
        ok = item->rhon;
        message = "A cikk nem adható honvédelem jogcímre!";
        break;
    case 3:
        ok = item->rkgy;
        message = "A cikk nem adható közgyógy jogcímre!";
        break;
    case 4:
        ok = item->ruba;
        message = "A cikk nem adható üzemi baleset jogcímre!";
        break;
    case 5:
        ok = item->r100;
        message = "A cikk nem adható EÜ kiemelt jogcímre!";
        break;
    case 6:
        ok = item->r90;
        message = "A cikk nem adható EÜ emelt jogcímre!";
        break;
    case 7:
        ok = item->rkgy && item->r90;
        message = "A cikk nem adható Közgyógy + EÜ emelt jogcímre!";
        break;
    case 8:
        ok = item->rkgy && item->r100;
        message = "A cikk nem adható Közgyógy + EÜ kiemelt jogcímre!";
        break;
    default:
        break;
    }
    if (!ok) edit.messages().warning(message, "");
    return ok;
}

bool artam_vizs(PrescriptionEdit& edit) {
    const Decimal limit = round2(absValue(mul(edit.working().repairRefPrice, dec("1.3"))));
    if (absValue(edit.number("sertek")) <= limit) return true;
    char shown[40];
    std::snprintf(shown, sizeof shown, "%11s", limit.toString().c_str());
    edit.messages().warning(std::string("A javítás értéke (anyag+óradíj) több,\n"
                                        "mint a termék hivatalos árának 130 %-a!\n") +
                                shown,
                            "Hiba");
    return false;
}

} // namespace wz::prescriptions
