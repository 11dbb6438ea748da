/*
 * Does decimal arithmetic on scaled integers, a count of units with a number of decimals. Sums and
 * products are left to Decimal's own operators, while rounding goes through 128-bit integers and
 * is checked against the 64-bit range at the end.
 */
#include "prescriptions/money.h"

#include "core/rules/text.h"

#include <stdexcept>

namespace wz::prescriptions {
namespace {

using Wide = __int128;

Wide pow10(int n) {
    Wide p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return p;
}

Decimal make(Wide units, int scale) {
    // Drop trailing zero decimals that would not fit, so products of products stay in range.
    while ((units > INT64_MAX || units < INT64_MIN) && scale > 0 && units % 10 == 0) {
        units /= 10;
        --scale;
    }
    if (units > INT64_MAX || units < INT64_MIN) throw std::overflow_error("amount out of range");
    return Decimal(static_cast<int64_t>(units), scale);
}

// `scale` must not be below d's own scale: pow10 returns 1 for a negative count, so the units
// would come back unscaled.
Wide at(const Decimal& d, int scale) {
    return Wide(d.units()) * pow10(scale - d.scale());
}

} // namespace

Decimal add(const Decimal& a, const Decimal& b) {
    return a + b;
}

Decimal sub(const Decimal& a, const Decimal& b) {
    return a - b;
}

Decimal mul(const Decimal& a, const Decimal& b) {
    return a * b;
}

Decimal neg(const Decimal& a) {
    return -a;
}

Decimal absValue(const Decimal& a) {
    return a.units() < 0 ? neg(a) : a;
}

// Integer division truncates, so half the divisor is added first: 1.005 is 1005 units at scale 3,
// and (1005 + 5) / 10 gives 101, that is 1.01. Negative amounts are rounded by magnitude, so
// -1.005 gives -1.01.
Decimal round2(const Decimal& a) {
    if (a.scale() <= 2) return make(at(a, 2), 2);
    const Wide p = pow10(a.scale() - 2);
    Wide u = a.units();
    const Wide half = p / 2;
    const Wide q = u >= 0 ? (u + half) / p : -((-u + half) / p);
    return make(q, 2);
}

Decimal dec(std::string_view text) {
    auto d = Decimal::parse(text);
    if (!d) throw std::invalid_argument("not a decimal constant");
    return *d;
}

// The six-character limit also keeps `v` within int.
int supportPercent(std::string_view tbsz) {
    const auto t = core::trim(tbsz);
    if (t.empty() || t.size() > 6) return 0;
    int v = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return 0;
        v = v * 10 + (c - '0');
    }
    return v;
}

// A value wider than `width` is returned whole, not cut.
std::string rightAligned(long long value, int width) {
    std::string s = std::to_string(value);
    if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<size_t>(width) - s.size(), ' ');
    return s;
}

} // namespace wz::prescriptions
