/*
 * Derives the settlement period that follows the last closed one, and guards items dated in closed
 * periods. The closing date itself still counts as closed, so the next period starts the day
 * after.
 */
#include "core/rules/period.h"

#include "core/rules/text.h"

namespace wz::core {

Period idoszak(Date tbzar, std::string_view tbdb) {
    Period p;
    if (!isValid(tbzar)) return p;
    p.datum1 = addDays(tbzar, 1);
    const int day = p.datum1.day();
    const std::string_view freq = trim(tbdb);
    if (freq == "1") {
        p.datum2 = eom(p.datum1);
    } else if (freq == "2") {
        p.datum2 = day == 1 ? Date(p.datum1.year(), p.datum1.month(), 15) : eom(p.datum1);
    } else if (day == 1) {
        p.datum2 = Date(p.datum1.year(), p.datum1.month(), 7);
    } else if (day == 8 || day == 16) {
        // Both middle periods last eight days: 8 to 15 and 16 to 23. Another starting day matches
        // no branch and leaves `datum2` empty.
        p.datum2 = addDays(p.datum1, 7);
    } else if (day == 24) {
        p.datum2 = eom(p.datum1);
    }
    return p;
}

bool inClosedPeriod(Date datum, Date tbzar) {
    return !datum.empty() && !tbzar.empty() && datum <= tbzar;
}

// True means the caller must stop; the user has then already seen the reason.
bool refuseClosedPeriod(Date datum, Date tbzar, Messages& messages) {
    if (!inClosedPeriod(datum, tbzar)) return false;
    messages.error(kClosedPeriodRefusal, "Hiba");
    return true;
}

} // namespace wz::core
