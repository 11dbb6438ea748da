#pragma once
// Exact money arithmetic for the settlement: amounts are whole fillér (hundredths of a
// forint), quantities whole millionths, each rounding rule a named function.
#include "core/store/dbf/value.h"

#include <cstdint>
#include <optional>
#include <string>

namespace wz::settlement {

using Filler = int64_t;

// a × b in fillér, rounded half away from zero (a quantity times a unit price).
Filler mulToFiller(const store::Decimal& a, const store::Decimal& b);
// a − b exactly, at the larger of the two scales.
store::Decimal minus(const store::Decimal& a, const store::Decimal& b);
// A stored value in fillér, rounded half away from zero.
Filler toFiller(const store::Decimal& d);
// A quantity in millionths.
int64_t toMillionths(const store::Decimal& d);
// gross × 100 / (100 + rate), rounded half away from zero: the net part at a VAT rate.
Filler netOf(Filler gross, int ratePercent);
// a / b rounded half away from zero (b > 0).
int64_t divRound(int64_t a, int64_t b);

// Right-aligned in `width` with blanks, the minus sign directly before the first digit, a point
// and exactly `decimals` decimals: value is `units` × 10^-scale. nullopt when it does not fit.
std::optional<std::string> numberText(int64_t units, int scale, int width, int decimals);

} // namespace wz::settlement
