#pragma once
// Exact decimal arithmetic for the line computation. Amounts never pass through binary floating
// point: 0,10 + 0,20 is 0,30 to the fillér. Intermediate results keep every decimal; a value is
// rounded (half away from zero) only where it is written into a field.
#include "core/store/dbf/value.h"

#include <string>
#include <string_view>

namespace wz::prescriptions {

using store::Decimal;

Decimal add(const Decimal& a, const Decimal& b);
Decimal sub(const Decimal& a, const Decimal& b);
Decimal mul(const Decimal& a, const Decimal& b);
Decimal neg(const Decimal& a);
Decimal absValue(const Decimal& a);
// Two decimals, half away from zero.
Decimal round2(const Decimal& a);
// "0.6", "1.3", "100" as constants of the rules.
Decimal dec(std::string_view text);

// Numeric value of a support code: " 90" is 90, "100" is 100; codes that are not a number
// (" NT", "FIX", "TFX", "MFX") count as 0.
int supportPercent(std::string_view tbsz);

// A whole number right-aligned in `width` characters, as three-character codes are stored.
std::string rightAligned(long long value, int width);

} // namespace wz::prescriptions
