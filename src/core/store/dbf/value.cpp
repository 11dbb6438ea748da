// Exact decimal arithmetic for N fields: parsing, rescaling and comparing stay in integers so
// that a stored "0.10" is 10 hundredths and never 0.1000000000000000055.
#include "core/store/dbf/value.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>
#include <stdexcept>

namespace wz::store {
namespace {

// Largest power of ten an int64 can hold is 10^18. Parsing and rescaling refuse more decimals than
// this.
constexpr int kMaxScale = 18;

// 10^n; scales stay within [0, 18] so the result fits.
__int128 pow10w(int n) {
    __int128 p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0';
}

} // namespace

// Blank text and garbage both give nullopt, so a caller that reads blank as zero has to tell them
// apart itself. A sign must touch its number, while ".5" and "5." both pass.
std::optional<Decimal> Decimal::parse(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && isBlank(text[b])) ++b;
    while (e > b && isBlank(text[e - 1])) --e;
    if (b == e) return std::nullopt;
    bool negative = false;
    if (text[b] == '+' || text[b] == '-') {
        negative = text[b] == '-';
        ++b;
    }
    // 64-bit arithmetic: every table scan parses numbers, so no 128-bit steps here.
    constexpr uint64_t kMax = uint64_t(std::numeric_limits<int64_t>::max());
    uint64_t units = 0;
    int scale = 0;
    int digits = 0;
    bool point = false;
    for (size_t i = b; i < e; ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            if (point) {
                if (++scale > kMaxScale) return std::nullopt;
            }
            // The limit works on the magnitude: after 922337203685477580 a final 7 is accepted and
            // an 8 refused. The lowest int64 is therefore refused even with a minus sign, which
            // keeps the negation at the end from overflowing.
            uint64_t d = uint64_t(c - '0');
            // Eighteen digits always fit; only longer numbers need the overflow test.
            if (digits >= 18 && (units > (kMax - d) / 10)) return std::nullopt;
            units = units * 10 + d;
            ++digits;
        } else if ((c == '.' || c == ',') && !point) {
            point = true;
        } else {
            return std::nullopt;
        }
    }
    // Catches a lone sign or point, which the loop lets through.
    if (digits == 0) return std::nullopt;
    int64_t v = static_cast<int64_t>(units);
    return Decimal(negative ? -v : v, scale);
}

std::optional<Decimal> Decimal::rescaled(int scale) const {
    if (scale < 0 || scale > kMaxScale) return std::nullopt;
    if (scale == scale_) return *this;
    if (scale > scale_) {
        // Widened first, as an int64 times 10^18 stays below 10^37, well inside 128 bits; the
        // range check then sees the true product.
        __int128 v = __int128(units_) * pow10w(scale - scale_);
        if (v > std::numeric_limits<int64_t>::max() || v < std::numeric_limits<int64_t>::min())
            return std::nullopt;
        return Decimal(static_cast<int64_t>(v), scale);
    }
    // Dropping decimals: round half away from zero on the magnitude.
    __int128 div = pow10w(scale_ - scale);
    __int128 mag = units_ < 0 ? -__int128(units_) : __int128(units_);
    __int128 q = mag / div;
    // -1.25 to one decimal: 125 / 10 gives 12 remainder 5, doubled it reaches 10, so 13 and then
    // -1.3.
    if ((mag % div) * 2 >= div) ++q;
    __int128 v = units_ < 0 ? -q : q;
    return Decimal(static_cast<int64_t>(v), scale);
}

std::string Decimal::toString() const {
    // Unsigned negation, because the lowest int64 has no positive counterpart.
    uint64_t mag =
        units_ < 0 ? uint64_t(0) - static_cast<uint64_t>(units_) : static_cast<uint64_t>(units_);
    std::string digits = std::to_string(mag);
    // Pads so that a digit precedes the point: 5 units at scale 2 become "005", then "0.05". The
    // sign goes in last, so it cannot upset these positions.
    if (scale_ > 0 && int(digits.size()) <= scale_)
        digits.insert(0, size_t(scale_ + 1) - digits.size(), '0');
    if (scale_ > 0) digits.insert(digits.size() - size_t(scale_), 1, '.');
    if (units_ < 0) digits.insert(0, 1, '-');
    return digits;
}

double Decimal::toDouble() const {
    return static_cast<double>(units_) / std::pow(10.0, scale_);
}

// Compares by value at the larger scale, so 1.5 and 1.50 are equal though their units and scales
// differ.
int Decimal::compare(const Decimal& a, const Decimal& b) {
    int s = std::max(a.scale_, b.scale_);
    // Scales stay within 18, so both sides fit an __int128 after widening.
    __int128 x = __int128(a.units_) * pow10w(std::min(s - a.scale_, 2 * kMaxScale));
    __int128 y = __int128(b.units_) * pow10w(std::min(s - b.scale_, 2 * kMaxScale));
    return x < y ? -1 : (x > y ? 1 : 0);
}

namespace {

// Sheds zeros only while the units do not fit: 2*10^21 at scale 20 becomes 2*10^18 at scale 17,
// but 1.50 * 2.00 stays 3.0000. A nonzero last digit stops it, since dropping that would round.
Decimal fitted(__int128 units, int scale) {
    while ((units > std::numeric_limits<int64_t>::max() ||
            units < std::numeric_limits<int64_t>::min()) &&
           scale > 0 && units % 10 == 0) {
        units /= 10;
        --scale;
    }
    if (units > std::numeric_limits<int64_t>::max() || units < std::numeric_limits<int64_t>::min())
        throw DecimalOutOfRange();
    return Decimal(static_cast<int64_t>(units), scale);
}

// Needs scale to be at least d.scale(); a smaller one would return the units unscaled.
__int128 unitsAt(const Decimal& d, int scale) {
    return __int128(d.units()) * pow10w(scale - d.scale());
}

} // namespace

Decimal operator+(const Decimal& a, const Decimal& b) {
    const int s = std::max(a.scale(), b.scale());
    return fitted(unitsAt(a, s) + unitsAt(b, s), s);
}

Decimal operator-(const Decimal& a, const Decimal& b) {
    const int s = std::max(a.scale(), b.scale());
    return fitted(unitsAt(a, s) - unitsAt(b, s), s);
}

Decimal operator*(const Decimal& a, const Decimal& b) {
    return fitted(__int128(a.units()) * __int128(b.units()), a.scale() + b.scale());
}

Decimal Decimal::operator-() const {
    // Negating the lowest int64 throws at any scale, as its last digit is 8 and cannot be shed.
    return fitted(-__int128(units_), scale_);
}

Date Date::today() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    // tm counts years from 1900 and months from 0.
    return Date(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

} // namespace wz::store
