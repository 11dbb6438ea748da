/*
 * Pins the arithmetic on amounts, which are held as whole fillér in an int64. Conversion from
 * Decimal, multiplication by a quantity and the removal of VAT all round half away from zero, so a
 * negative amount mirrors its positive twin. A result that cannot be held raises AmountOutOfRange,
 * or comes back empty from tryFromDecimal.
 */
#include "core/domain/money.h"

#include <gtest/gtest.h>

#include <limits>

namespace wz::domain {
namespace {

using store::Decimal;

// The parse result is used unchecked, so the text must be a well-formed number.
Decimal d(const char* text) {
    return *Decimal::parse(text);
}

TEST(MoneyRounding, HalfAwayFromZeroEverywhere) {
    struct Case {
        const char* stored;
        int64_t filler;
    };
    // Rounding happens in one step. Going digit by digit would turn 0.0049 into 0.005 and then
    // 0.01, where 0 is expected.
    const Case cases[] = {
        {"0.005", 1},     {"-0.005", -1},     {"0.0049", 0},     {"-0.0049", 0},
        {"12.345", 1235}, {"-12.345", -1235}, {"12.344", 1234},  {"7", 700},
        {"0.1", 10},      {"-0.10", -10},     {"1.999999", 200}, {"0", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(Money::fromDecimal(d(c.stored)).filler(), c.filler);
        EXPECT_EQ(round2(d(c.stored)), Decimal(c.filler, 2));
    }
}

TEST(MoneyRounding, TimesAQuantity) {
    struct Case {
        const char* price;
        const char* quantity;
        int64_t filler;
    };
    const Case cases[] = {
        {"10000.00", "2", 2000000}, {"0.33", "0.5", 17}, // 0,165 up
        {"0.33", "-0.5", -17},      {"1234.56", "0", 0}, {"3.33", "3.00", 999},
        {"0.01", "0.49", 0},        {"0.01", "0.50", 1}, {"-0.01", "0.50", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.price) + " x " + c.quantity);
        EXPECT_EQ(Money::fromDecimal(d(c.price)).times(d(c.quantity)).filler(), c.filler);
    }
}

TEST(MoneyRounding, NetOfVat) {
    struct Case {
        int64_t gross;
        int rate;
        int64_t net;
    };
    // The net is gross x 100 / (100 + rate): 12700 x 100 / 127 = 10000. A rate of 0 leaves the
    // amount unchanged.
    const Case cases[] = {
        {12700, 27, 10000}, {10500, 5, 10000}, {100, 27, 79}, // 78,74 up
        {-100, 27, -79},    {1000, 0, 1000},   {50, 18, 42},  // 42,37
        {1, 0, 1},          {0, 27, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gross);
        EXPECT_EQ(Money::fromFiller(c.gross).netOfVat(c.rate).filler(), c.net);
    }
    EXPECT_EQ(divideHalfAway(5, 2), 3);
    EXPECT_EQ(divideHalfAway(-5, 2), -3);
    EXPECT_EQ(divideHalfAway(4, 3), 1);
}

TEST(MoneyRefusal, WhatDoesNotFitIsRefusedNotZeroed) {
    // 10^17 forint is 10^19 fillér: beyond an int64.
    const Decimal huge(100000000000000000LL, 0);
    EXPECT_FALSE(Money::tryFromDecimal(huge).has_value());
    EXPECT_THROW(Money::fromDecimal(huge), AmountOutOfRange);
    EXPECT_THROW(round2(huge), AmountOutOfRange);
    EXPECT_THROW(Money::fromFiller(std::numeric_limits<int64_t>::max() / 2).times(d("3")),
                 AmountOutOfRange);
    // The net itself would fit an int64, but the gross times 100 would not, and that has to be
    // refused too.
    EXPECT_THROW(Money::fromFiller(std::numeric_limits<int64_t>::max() / 10).netOfVat(27),
                 AmountOutOfRange);
    // The largest value that fits is kept exactly.
    const Decimal edge(std::numeric_limits<int64_t>::max(), 2);
    EXPECT_EQ(Money::fromDecimal(edge).filler(), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(Money::fromDecimal(edge).toDecimal(), edge);
}

} // namespace
} // namespace wz::domain
