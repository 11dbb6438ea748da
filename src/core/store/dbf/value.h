#pragma once
// Values as the store hands them to the program. Text is UTF-8; numbers of N fields are exact
// decimals (whole units of 10^-scale in an int64), never binary floating point, so that money
// adds up to the fillér.
#include "core/error/error.h"

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace wz::store {

// A sum or product of decimals that no int64 holds at any scale (a damaged or foreign value).
class DecimalOutOfRange : public core::Error {
public:
    DecimalOutOfRange() : core::Error({}, "amount out of range") {}
};

class Decimal {
public:
    constexpr Decimal() = default;
    constexpr Decimal(int64_t units, int scale) : units_(units), scale_(scale) {}
    static constexpr Decimal fromInt(int64_t v) { return Decimal(v, 0); }
    // Parses "-12.50", " 7", "3,25" (comma taken as the decimal point), "+1e3" is refused.
    // Returns nullopt for anything that is not a plain decimal number or does not fit.
    static std::optional<Decimal> parse(std::string_view text);

    int64_t units() const { return units_; }
    int scale() const { return scale_; }
    bool isZero() const { return units_ == 0; }
    // The same value with `scale` decimals, rounded half away from zero when decimals go.
    // nullopt when the result does not fit an int64.
    std::optional<Decimal> rescaled(int scale) const;
    // Fixed notation with exactly scale() decimals and a point: "-12.50".
    std::string toString() const;
    double toDouble() const;

    friend bool operator==(const Decimal& a, const Decimal& b) { return compare(a, b) == 0; }
    friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) {
        int c = compare(a, b);
        return c < 0 ? std::strong_ordering::less
                     : (c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal);
    }
    static int compare(const Decimal& a, const Decimal& b);

    // Exact sums, differences and products, at the larger (for a product: the summed) scale.
    // A product sheds trailing zero decimals it cannot hold; a result that does not fit an
    // int64 at all throws DecimalOutOfRange.
    friend Decimal operator+(const Decimal& a, const Decimal& b);
    friend Decimal operator-(const Decimal& a, const Decimal& b);
    friend Decimal operator*(const Decimal& a, const Decimal& b);
    Decimal operator-() const;

private:
    int64_t units_ = 0;
    int scale_ = 0;
};

// The Gregorian leap-year rule and the length of a month (0 for a month outside 1-12): the one
// definition of the calendar's lengths, here because the store checks the dates it reads.
constexpr bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}
constexpr int daysInMonth(int year, int month) {
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// A calendar date as yyyymmdd, 0 being the empty date: the one date type of the program (its
// calendar arithmetic is in core/domain/calendar.h).
struct Date {
    int32_t ymd = 0;
    constexpr Date() = default;
    constexpr explicit Date(int32_t yyyymmdd) : ymd(yyyymmdd) {}
    constexpr Date(int y, int m, int d) : ymd(y * 10000 + m * 100 + d) {}
    constexpr bool empty() const { return ymd == 0; }
    constexpr int year() const { return ymd / 10000; }
    constexpr int month() const { return ymd / 100 % 100; }
    constexpr int day() const { return ymd % 100; }
    // A real Gregorian date of years 1-9999 (the empty date is not "valid").
    constexpr bool valid() const {
        return ymd > 0 && year() >= 1 && year() <= 9999 && day() >= 1 &&
               day() <= daysInMonth(year(), month());
    }
    static Date today(); // the local date, written as a table's date of last update
    friend auto operator<=>(const Date&, const Date&) = default;
};

// Date and time of a T field: the date and milliseconds since midnight.
struct DateTime {
    Date date;
    int32_t msec = 0;
    friend auto operator<=>(const DateTime&, const DateTime&) = default;
};

// Null is the absence of a value: a null-flagged field, an L field holding "?", an unused memo.
using Value =
    std::variant<std::monostate, std::string, Decimal, Date, bool, int64_t, double, DateTime>;

inline bool isNull(const Value& v) {
    return std::holds_alternative<std::monostate>(v);
}

} // namespace wz::store
