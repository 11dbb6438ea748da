#pragma once
// The price and support of one loaded line. Loaded prescriptions are never repairs or rentals,
// carry no individual permit and no 100 % war-invalid flag, so only the ordinary base of the
// entry form's computation applies; the legal title is priced by the one computation of the
// domain, without messages.
#include "core/domain/item.h"
#include "core/domain/legal_title.h"
#include "core/store/dbf/value.h"

#include <string_view>

namespace wz::eprescription {

struct LoadedLine {
    domain::LineValues values;
    domain::Money etbar; // the item master's reference price
};

// `item` is the line's item master record, nullptr when it is missing (every master value then
// counts as zero); jog 1-9; bdat decides title 3 (an empty date is earlier than any).
LoadedLine computeLine(const domain::Item* item, int jog, store::Date bdat, std::string_view cikk,
                       const store::Decimal& menny);

} // namespace wz::eprescription
