/*
 * Prices one line by filling the domain computation's inputs from the item master record. A
 * missing record is replaced by a default Item for the base values, while the computation itself
 * still receives the null pointer.
 */
#include "eprescription/line_computation.h"

namespace wz::eprescription {

LoadedLine computeLine(const domain::Item* item, int jog, store::Date bdat, std::string_view cikk,
                       const store::Decimal& menny) {
    const domain::Item none;
    const domain::Item& m = item ? *item : none;
    domain::LineValues base;
    base.far = m.far;
    base.tbar = m.tbar;
    base.tbft = m.tbft;
    base.etbft = m.tbft;
    domain::TitleConditions c;
    c.jog = jog;
    c.bdat = bdat;
    return {domain::computeLine(item, cikk, c, base, menny, nullptr), m.tbar};
}

} // namespace wz::eprescription
