/*
 * Does the fixed-point arithmetic for settlement amounts: integers with a decimal scale are
 * multiplied, rescaled and printed without floating point. Conversions go through one rescaling
 * routine that rounds half away from zero, and divRound() applies the same rule to plain 64-bit
 * division.
 */
#include "settlement/money.h"

#include <algorithm>
#include <cstdlib>

namespace wz::settlement {

namespace {

int64_t pow10(int n) {
    int64_t p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

// units × 10^-from as units × 10^-to, rounded half away from zero.
__int128 rescale(__int128 units, int from, int to) {
    if (to >= from) return units * pow10(to - from);
    const __int128 div = pow10(from - to);
    const __int128 q = units / div;
    const __int128 r = units % div;
    // From scale 4 to 2, 12345 leaves remainder 45 and gives 123, while -12350 leaves -50, exactly
    // half, and gives -124.
    if (2 * (r < 0 ? -r : r) >= div) return units < 0 ? q - 1 : q + 1;
    return q;
}

} // namespace

// Expects a positive b, since the remainder is compared with b itself.
int64_t divRound(int64_t a, int64_t b) {
    const int64_t q = a / b;
    const int64_t r = a % b;
    if (2 * std::llabs(r) >= b) return a < 0 ? q - 1 : q + 1;
    return q;
}

Filler mulToFiller(const store::Decimal& a, const store::Decimal& b) {
    // Widened before multiplying, because the product of two 64-bit values may not fit in 64 bits.
    const __int128 product = static_cast<__int128>(a.units()) * b.units();
    return static_cast<Filler>(rescale(product, a.scale() + b.scale(), 2));
}

store::Decimal minus(const store::Decimal& a, const store::Decimal& b) {
    return a - b;
}

Filler toFiller(const store::Decimal& d) {
    return static_cast<Filler>(rescale(d.units(), d.scale(), 2));
}

int64_t toMillionths(const store::Decimal& d) {
    return static_cast<int64_t>(rescale(d.units(), d.scale(), 6));
}

Filler netOf(Filler gross, int ratePercent) {
    // At 27 percent a gross of 12700 gives 1270000 / 127 = 10000.
    return divRound(gross * 100, 100 + ratePercent);
}

std::optional<std::string> numberText(int64_t units, int scale, int width, int decimals) {
    const __int128 v = rescale(units, scale, decimals);
    const bool negative = v < 0;
    unsigned __int128 mag = static_cast<unsigned __int128>(negative ? -v : v);
    std::string digits;
    while (mag > 0) {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(mag % 10)));
        mag /= 10;
    }
    // Guarantees one digit before the point: -5 at two decimals becomes "005" and then "-0.05".
    // Zero, which leaves the loop with no digits, becomes "0.00".
    if (digits.size() < static_cast<size_t>(decimals) + 1)
        digits.insert(0, static_cast<size_t>(decimals) + 1 - digits.size(), '0');
    std::string text = negative ? "-" : "";
    text += digits.substr(0, digits.size() - static_cast<size_t>(decimals));
    if (decimals > 0) text += "." + digits.substr(digits.size() - static_cast<size_t>(decimals));
    // A number that is too wide is refused, not cut, since a shortened amount would read as a
    // different one.
    if (text.size() > static_cast<size_t>(width)) return std::nullopt;
    return std::string(static_cast<size_t>(width) - text.size(), ' ') + text;
}

} // namespace wz::settlement
