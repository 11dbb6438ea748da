#pragma once
// Money as whole fillér (hundredths of a forint) in an int64. Every rounding the program does on
// an amount is one of the named operations here, and all of them round half away from zero, so
// 0,005 Ft is 0,01 Ft and -0,005 Ft is -0,01 Ft.
#include "core/error/error.h"
#include "core/store/dbf/value.h"

#include <compare>
#include <cstdint>
#include <optional>
#include <stdexcept>

namespace wz::domain {

// Whole fillér as a plain number, where sums and record fields keep it so.
using Filler = int64_t;

// An amount that does not fit whole fillér in an int64 (a damaged or foreign stored value).
class AmountOutOfRange : public core::Error {
public:
    AmountOutOfRange() : core::Error({}, "amount out of range") {}
};

class Money {
public:
    constexpr Money() = default;
    static constexpr Money fromFiller(int64_t filler) { return Money(filler); }
    static constexpr Money fromForint(int64_t forint) { return Money(forint * 100); }
    // A stored value to the fillér; throws AmountOutOfRange when it does not fit.
    static Money fromDecimal(const store::Decimal& d);
    // The same, nullopt instead of the exception, for callers that show the refusal.
    static std::optional<Money> tryFromDecimal(const store::Decimal& d);

    constexpr int64_t filler() const { return filler_; }
    constexpr bool isZero() const { return filler_ == 0; }
    // Two decimals, as amount fields are stored.
    store::Decimal toDecimal() const { return store::Decimal(filler_, 2); }

    // A quantity (any number of decimals) times this unit price, to the fillér.
    Money times(const store::Decimal& quantity) const;
    // The net part of this gross amount at a VAT rate: gross × 100 / (100 + rate).
    Money netOfVat(int ratePercent) const;
    Money abs() const { return Money(filler_ < 0 ? -filler_ : filler_); }

    constexpr Money operator-() const { return Money(-filler_); }
    friend constexpr Money operator+(Money a, Money b) { return Money(a.filler_ + b.filler_); }
    friend constexpr Money operator-(Money a, Money b) { return Money(a.filler_ - b.filler_); }
    constexpr Money& operator+=(Money b) { return *this = *this + b; }
    constexpr Money& operator-=(Money b) { return *this = *this - b; }
    friend constexpr auto operator<=>(Money, Money) = default;
    // a + b, or nullopt when the sum leaves whole fillér in an int64 (sums of outside files).
    friend constexpr std::optional<Money> checkedSum(Money a, Money b) {
        int64_t s = 0;
        if (__builtin_add_overflow(a.filler_, b.filler_, &s)) return std::nullopt;
        return Money(s);
    }

private:
    constexpr explicit Money(int64_t filler) : filler_(filler) {}
    int64_t filler_ = 0;
};

// a / b rounded half away from zero; b must be positive.
int64_t divideHalfAway(int64_t a, int64_t b);
// The value to two decimals, half away from zero; throws AmountOutOfRange when it does not fit.
store::Decimal round2(const store::Decimal& d);

} // namespace wz::domain
