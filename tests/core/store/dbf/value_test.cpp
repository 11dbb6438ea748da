#include "core/store/dbf/value.h"

#include <gtest/gtest.h>

namespace wz::store {
namespace {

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
    EXPECT_GT(Decimal(INT64_MAX, 0), Decimal(INT64_MAX, 18));
    // 0.1 + 0.2 is 0.3 here, unlike in binary floating point.
    EXPECT_EQ(Decimal::compare(Decimal(3, 1), *Decimal::parse("0.30")), 0);
    EXPECT_DOUBLE_EQ(Decimal(-1250, 2).toDouble(), -12.5);
}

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
} // namespace wz::store
