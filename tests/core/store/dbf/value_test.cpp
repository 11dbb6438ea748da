/*
 * Checks the exact decimal and date types by example, with tables of inputs and expected results
 * where many cases share one rule. A decimal is tested as whole units and a scale, since equal
 * values can differ in scale. Parsing and rescaling report failure with an empty result, while
 * arithmetic throws.
 */
#include "core/store/dbf/value.h"

#include <stdexcept>

#include <gtest/gtest.h>

namespace wz::store {
namespace {

// The value is units divided by ten to the scale, so "-12.50" gives -1250 and 2 and keeps its last
// zero. The digits of the row with 19 decimals would still fit 64 bits, so the number of decimals
// alone refuses it.
TEST(Decimal, ParsesPlainDecimalsOnly) {
    struct Case {
        const char* text;
        bool ok;
        int64_t units;
        int scale;
    } cases[] = {
        {"-12.50", true, -1250, 2},
        {"  7 ", true, 7, 0},
        {"3,25", true, 325, 2},
        {"+0.001", true, 1, 3},
        {".5", true, 5, 1},
        {"5.", true, 5, 0},
        {"9223372036854775807", true, INT64_MAX, 0},
        {"9223372036854775808", false, 0, 0},
        {"+1e3", false, 0, 0},
        {"1.2.3", false, 0, 0},
        {"abc", false, 0, 0},
        {"", false, 0, 0},
        {"   ", false, 0, 0},
        {"-", false, 0, 0},
        {"1 2", false, 0, 0},
        {"0.1234567890123456789", false, 0, 0}, // more decimals than we keep exactly
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto d = Decimal::parse(c.text);
        ASSERT_EQ(d.has_value(), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(d->units(), c.units);
        EXPECT_EQ(d->scale(), c.scale);
    }
}

// Fewer decimals round by size whatever the sign, so 1.25 gives 1.3 and -1.25 gives -1.3. More
// decimals multiply the units, which leaves INT64_MAX no room for even one.
TEST(Decimal, RescalesRoundingHalfAwayFromZero) {
    struct Case {
        Decimal in;
        int scale;
        const char* out; // nullptr: does not fit
    } cases[] = {
        {Decimal(125, 2), 1, "1.3"},
        {Decimal(-125, 2), 1, "-1.3"},
        {Decimal(124, 2), 1, "1.2"},
        {Decimal(-124, 2), 1, "-1.2"},
        {Decimal(5, 1), 0, "1"},
        {Decimal(-5, 1), 0, "-1"},
        {Decimal(49, 2), 0, "0"},
        {Decimal(7, 0), 3, "7.000"},
        {Decimal(INT64_MAX, 0), 1, nullptr},
        {Decimal(INT64_MIN, 0), 0, "-9223372036854775808"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in.toString() + " -> " + std::to_string(c.scale));
        auto r = c.in.rescaled(c.scale);
        if (!c.out) {
            EXPECT_FALSE(r.has_value());
            continue;
        }
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->toString(), c.out);
        EXPECT_EQ(r->scale(), c.scale);
    }
}

TEST(Decimal, FormatsAndComparesExactly) {
    EXPECT_EQ(Decimal(5, 3).toString(), "0.005");
    EXPECT_EQ(Decimal(-5, 3).toString(), "-0.005");
    EXPECT_EQ(Decimal(-1250, 2).toString(), "-12.50");
    EXPECT_EQ(Decimal(0, 2).toString(), "0.00");
    EXPECT_EQ(Decimal(10, 2), Decimal(1, 1));
    EXPECT_LT(Decimal(-1, 0), Decimal(1, 18));
    // Bringing the left side to 18 decimals would overflow 64 bits, so the comparison has to work
    // without that.
    EXPECT_GT(Decimal(INT64_MAX, 0), Decimal(INT64_MAX, 18));
    // 0.1 + 0.2 is 0.3 here, unlike in binary floating point.
    EXPECT_EQ(Decimal::compare(Decimal(3, 1), *Decimal::parse("0.30")), 0);
    EXPECT_DOUBLE_EQ(Decimal(-1250, 2).toDouble(), -12.5);
}

// A century year is a leap year only when 400 divides it, hence 2000 passes and 1900 fails.
TEST(Date, ValidOnlyForRealDates) {
    EXPECT_TRUE(Date(2024, 2, 29).valid());
    EXPECT_TRUE(Date(2000, 2, 29).valid());
    EXPECT_FALSE(Date(1900, 2, 29).valid());
    EXPECT_FALSE(Date(2023, 2, 29).valid());
    EXPECT_FALSE(Date(2023, 4, 31).valid());
    EXPECT_FALSE(Date(2023, 13, 1).valid());
    EXPECT_FALSE(Date(2023, 0, 10).valid());
    EXPECT_FALSE(Date().valid());
    EXPECT_TRUE(Date(9999, 12, 31).valid());
}

} // namespace
TEST(DecimalArithmetic, ExactSumsDifferencesAndProducts) {
    struct Case {
        Decimal a, b;
        char op;
        Decimal want;
    } cases[] = {
        {Decimal(10, 2), Decimal(20, 2), '+', Decimal(30, 2)},  // 0,10 + 0,20 is 0,30
        {Decimal(5, 1), Decimal(125, 3), '+', Decimal(625, 3)}, // the larger scale
        {Decimal(100, 2), Decimal(250, 2), '-', Decimal(-150, 2)},
        {Decimal(300, 2), Decimal(2, 0), '*', Decimal(600, 2)},
        {Decimal(-150, 2), Decimal(6, 1), '*', Decimal(-900, 3)},
    };
    for (const auto& c : cases) {
        Decimal got = c.op == '+' ? c.a + c.b : c.op == '-' ? c.a - c.b : c.a * c.b;
        EXPECT_EQ(got, c.want) << c.a.toString() << c.op << c.b.toString();
        // Equality ignores scale, so it needs its own check: sums take the larger scale and
        // products add both, as in -1.50 * 0.6 = -0.900.
        EXPECT_EQ(got.scale(), c.want.scale());
    }
    // A product too precise for 64 bits sheds trailing zero decimals; one too large throws.
    Decimal big(1000000000000000000, 2);
    // The units would be 10^19 at scale 3, over the 64-bit limit; shedding one zero leaves 10^18
    // at scale 2.
    EXPECT_EQ(big * Decimal(10, 1), Decimal(1000000000000000000, 2));
    // Here 10^21 at scale 2 can shed only two zeros, and 10^19 still does not fit.
    EXPECT_THROW(big * Decimal(1000, 0), DecimalOutOfRange);
    EXPECT_EQ(-Decimal(5, 2), Decimal(-5, 2));
}

} // namespace wz::store
