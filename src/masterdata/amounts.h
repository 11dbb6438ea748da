#pragma once
// Money shown on the item and fund screens, computed on exact decimals.
#include "core/store/dbf/value.h"

#include <string_view>

namespace wz::masterdata {

// The numeric value of a VAT code: " 27" -> 27, "  5" -> 5, "TAM" (exempt) and anything
// without leading digits -> 0.
int vatRate(std::string_view afa);
// Gross amount x 100 / (100 + rate), to the fillér, rounded half away from zero.
store::Decimal netAmount(const store::Decimal& gross, std::string_view afa);
// a - b with two decimals.
store::Decimal minus(const store::Decimal& a, const store::Decimal& b);

} // namespace wz::masterdata
