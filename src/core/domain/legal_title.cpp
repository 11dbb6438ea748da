/*
 * Prices a prescription line under its legal title and tells whether an item may be dispensed
 * under that title. computeLine starts from the caller's base values, lets the title change the
 * unit support, and only then multiplies by the quantity. allowedUnderTitle tests the same item
 * flags through a table, so a changed flag condition belongs in both.
 */
#include "core/domain/legal_title.h"

#include "core/domain/item_codes.h"
#include "core/domain/legal_dates.h"

#include <string>

namespace wz::domain {
namespace {

void warnMissing(std::string_view cikk, Warnings* messages) {
    if (!messages) return;
    while (!cikk.empty() && cikk.back() == ' ') cikk.remove_suffix(1);
    messages->warning("Nincs ilyen cikk!", "Hiba! Cikk=" + std::string(cikk));
}

} // namespace

LineValues computeLine(const Item* item, std::string_view cikk, const TitleConditions& c,
                       const LineValues& base, const store::Decimal& menny, Warnings* messages) {
    // Stands in for a missing item: its flags are false and its amounts zero, so titles 2 to 8
    // need no null checks.
    static const Item kMissing;
    if (!item) warnMissing(cikk, messages);
    const Item& m = item ? *item : kMissing;
    const bool capLine = isCapCorrectionItem(cikk);
    LineValues l = base;

    // The title adds what the base support lacks up to `target`.
    const auto fullTo = [&l](Money target) {
        // The gap must be taken before tbft is overwritten: with tbft 600 and target 1000, kvaft
        // becomes 400 and tbft 1000.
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
        // An empty redemption date counts as earlier than the limit and so gets the full price.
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
        // The cap correction line keeps its base support, whatever the item's flags say.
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
            // For a reference price of 1000 and a title support of 900, kvaft is 100, tbft 1000
            // and etbft 900. A repair or rental measures the gap from its base tbft, so this line
            // must precede the next.
            l.kvaft = l.tbar - (c.repairOrRental ? l.tbft : euft);
            l.tbft = l.tbar;
            l.etbft = euft;
        }
        break;
    }
    case 9:
        if (c.hr100) {
            // With the flag the whole price counts as additional support, not just the gap above
            // the base.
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
    // Taken as a difference, so support and share add up to the value: price 1000, support 600 and
    // quantity 2 give 2000, 1200 and 800.
    l.terit = l.ertek - l.tbtam;
    return l;
}

bool allowedUnderTitle(const Item* item, std::string_view cikk, int jog, Warnings* messages) {
    if (!item) {
        warnMissing(cikk, messages);
        return false;
    }
    // The flags each title needs, and the reason shown when the item lacks one of them.
    struct Rule {
        // Both flags are always tested, so a title with a single condition names the same flag
        // twice.
        bool Item::*first;
        bool Item::*second;
        std::string_view message;
    };
    static constexpr Rule kRules[] = {
        {&Item::rhon, &Item::rhon, "A cikk nem adható honvédelem jogcímre!"},
        {&Item::rkgy, &Item::rkgy, "A cikk nem adható közgyógy jogcímre!"},
        {&Item::ruba, &Item::ruba, "A cikk nem adható üzemi baleset jogcímre!"},
        {&Item::r100, &Item::r100, "A cikk nem adható EÜ kiemelt jogcímre!"},
        {&Item::r90, &Item::r90, "A cikk nem adható EÜ emelt jogcímre!"},
        {&Item::rkgy, &Item::r90, "A cikk nem adható Közgyógy + EÜ emelt jogcímre!"},
        {&Item::rkgy, &Item::r100, "A cikk nem adható Közgyógy + EÜ kiemelt jogcímre!"},
    };
    // Keeps the index within the seven rows: title 2 reads row 0 and title 8 row 6. Other numbers
    // pass unchecked.
    if (jog < 2 || jog > 8) return true;
    const Rule& rule = kRules[jog - 2];
    const bool ok = item->*rule.first && item->*rule.second;
    const std::string_view message = rule.message;
    if (!ok && messages) messages->warning(message, "");
    return ok;
}

} // namespace wz::domain
