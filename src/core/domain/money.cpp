/*
 * Converts stored decimals to whole hundredths and does the multiplying and dividing that need
 * rounding. Products are formed in 128 bits and narrowed to 64 afterwards, so an overflow appears
 * as nullopt, which the throwing operations turn into AmountOutOfRange.
 */
#include "core/domain/money.h"

#include <limits>

namespace wz::domain {
namespace {

using Wide = __int128;

Wide pow10(int n) {
    Wide p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

// units × 10^-from as a whole number of 10^-to, half away from zero; scales stay within 18, so
// nothing here leaves an __int128.
Wide rescaled(Wide units, int from, int to) {
    if (to >= from) return units * pow10(to - from);
    const Wide div = pow10(from - to);
    const Wide q = units / div;
    const Wide r = units % div;
    if (2 * (r < 0 ? -r : r) >= div) return units < 0 ? q - 1 : q + 1;
    return q;
}

std::optional<int64_t> narrowed(Wide v) {
    if (v > std::numeric_limits<int64_t>::max() || v < std::numeric_limits<int64_t>::min())
        return std::nullopt;
    return static_cast<int64_t>(v);
}

} // namespace

std::optional<Money> Money::tryFromDecimal(const store::Decimal& d) {
    const auto f = d.rescaled(2);
    if (!f) return std::nullopt;
    return Money(f->units());
}

Money Money::fromDecimal(const store::Decimal& d) {
    const auto m = tryFromDecimal(d);
    if (!m) throw AmountOutOfRange();
    return *m;
}

Money Money::times(const store::Decimal& quantity) const {
    // The product has the quantity's decimals plus the price's two: 1.5 times 3.33 is 15 × 333 =
    // 4995 at scale 3, which rounds to 500, that is 5.00.
    const Wide product = Wide(quantity.units()) * filler_;
    const auto f = narrowed(rescaled(product, quantity.scale() + 2, 2));
    if (!f) throw AmountOutOfRange();
    return Money(*f);
}

Money Money::netOfVat(int ratePercent) const {
    // The hundredfold amount must itself fit 64 bits, as divideHalfAway takes int64_t: 12700 at 27
    // percent is 1270000 / 127 = 10000.
    const auto gross = narrowed(Wide(filler_) * 100);
    if (!gross) throw AmountOutOfRange();
    return Money(divideHalfAway(*gross, 100 + ratePercent));
}

int64_t divideHalfAway(int64_t a, int64_t b) {
    const int64_t q = a / b;
    const int64_t r = a % b;
    // The sign comes from a because q may be 0: -1 / 2 leaves q 0 and r -1, and gives -1. Doubling
    // in 128 bits cannot overflow.
    if (2 * (r < 0 ? -Wide(r) : Wide(r)) >= b) return a < 0 ? q - 1 : q + 1;
    return q;
}

store::Decimal round2(const store::Decimal& d) {
    return Money::fromDecimal(d).toDecimal();
}

} // namespace wz::domain
