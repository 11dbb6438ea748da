#include "core/domain/legal_title.h"

#include "core/domain/item_codes.h"
#include "core/domain/legal_dates.h"

#include <string>

namespace wz::domain {
namespace {

void warnMissing(std::string_view cikk, core::Messages* messages) {
    if (!messages) return;
    while (!cikk.empty() && cikk.back() == ' ') cikk.remove_suffix(1);
    messages->warning("Nincs ilyen cikk!", "Hiba! Cikk=" + std::string(cikk));
}

} // namespace

LineValues computeLine(const Item* item, std::string_view cikk, const TitleConditions& c,
                       const LineValues& base, const store::Decimal& menny,
                       core::Messages* messages) {
    static const Item kMissing;
    if (!item) warnMissing(cikk, messages);
    const Item& m = item ? *item : kMissing;
    const bool capLine = isCapCorrectionItem(cikk);
    LineValues l = base;

    // The title adds what the base support lacks up to `target`.
    const auto fullTo = [&l](Money target) {
        l.kvaft = target - l.tbft;
        l.tbft = target;
    };
    const auto none = [&l] {
        l.kvaft = Money();
        l.tbft = Money();
    };
    // The first matching row of the title applies.
    switch (c.jog) {
    case 1:
        if (c.permitSupport) l.tbft = *c.permitSupport;
        break;
    case 2:
        if (m.rhon)
            fullTo(l.far);
        else
            none();
        break;
    case 3:
        if (!m.rkgy)
            none();
        else if (c.bdat < kReferencePriceFrom)
            fullTo(l.far);
        else
            fullTo(l.tbar);
        break;
    case 4:
        l.tbft = !m.ruba ? Money() : (l.far < l.tbar ? l.far : l.tbar);
        break;
    case 5:
    case 6: {
        if (capLine) break;
        const bool allowed = c.jog == 5 ? m.r100 : m.r90;
        if (!allowed)
            l.tbft = Money();
        else if (!c.repairOrRental)
            l.tbft = c.jog == 5 ? m.r100ft : m.r90ft;
        break;
    }
    case 7:
    case 8: {
        const bool eu = c.jog == 7 ? m.r90 : m.r100;
        const Money euft = c.jog == 7 ? m.r90ft : m.r100ft;
        if (!(m.rkgy && eu)) {
            none();
        } else {
            l.kvaft = l.tbar - (c.repairOrRental ? l.tbft : euft);
            l.tbft = l.tbar;
            l.etbft = euft;
        }
        break;
    }
    case 9:
        if (c.hr100) {
            l.kvaft = l.far;
            l.tbft = l.far;
        } else {
            fullTo(l.far);
        }
        break;
    default:
        break;
    }

    l.ertek = l.far.times(menny);
    l.tbtam = l.tbft.times(menny);
    l.terit = l.ertek - l.tbtam;
    return l;
}

bool allowedUnderTitle(const Item* item, std::string_view cikk, int jog, core::Messages* messages) {
    if (!item) {
        warnMissing(cikk, messages);
        return false;
    }
    bool ok = true;
    std::string_view message;
    switch (jog) {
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
    if (!ok && messages) messages->warning(message, "");
    return ok;
}

} // namespace wz::domain
