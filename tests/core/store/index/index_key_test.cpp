/*
 * Checks that index keys, which are plain byte strings, compare in the same order as the numbers,
 * dates and logical values they are made from. Number keys are made at a fixed scale, so values
 * written with different scales become comparable. A value that doesn't fit at that scale is
 * refused with an error instead of getting a misplaced key.
 */
#include "core/store/index/index_key.h"
#include "core/store/store_error.h"

#include <gtest/gtest.h>

namespace wz::store::idx {
namespace {

// Mixed input scales meet at scale 2: -2 becomes -200 units and so sorts before -1.99 with -199.
// The first value becomes -9223372036854775800, just inside the 64-bit range.
TEST(IndexKey, NumbersSortNaturallyAtTheFieldsScale) {
    // Each value at scale 2, in strictly ascending order.
    const Decimal ascending[] = {Decimal(-92233720368547758, 0),
                                 Decimal(-10005, 1),
                                 Decimal(-2, 0),
                                 Decimal(-199, 2),
                                 Decimal(-1, 2),
                                 Decimal(0, 0),
                                 Decimal(1, 2),
                                 Decimal(1, 0),
                                 Decimal(25, 1),
                                 Decimal(10, 0),
                                 Decimal(10000000000000000, 0)};
    for (size_t i = 1; i < std::size(ascending); ++i)
        EXPECT_LT(numberKey(ascending[i - 1], 2), numberKey(ascending[i], 2)) << i;
}

// 1.005 gives the key of 1.01, and -0.004 gives the key of plain zero, so there is no separate
// negative zero. A scale as large as 40 must also round cleanly down to zero.
TEST(IndexKey, NumbersRoundHalfAwayFromZeroToTheScale) {
    struct Case {
        Decimal value;
        int scale;
        Decimal same; // gives the same key as value at that scale
    } cases[] = {
        {Decimal(4, 3), 2, Decimal(0, 0)},        {Decimal(1005, 3), 2, Decimal(101, 2)},
        {Decimal(-1005, 3), 2, Decimal(-101, 2)}, {Decimal(-4, 3), 2, Decimal(0, 2)},
        {Decimal(15, 1), 0, Decimal(2, 0)},       {Decimal(-15, 1), 0, Decimal(-2, 0)},
        {Decimal(7, 0), 3, Decimal(7000, 3)},     {Decimal(123, 40), 2, Decimal(0, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(numberKey(c.value, c.scale), numberKey(c.same, c.scale))
            << c.value.units() << "e-" << c.value.scale() << " at " << c.scale;
}

TEST(IndexKey, NumberTooWideForTheScaleIsRefused) {
    try {
        // Four more decimals would need about 10^22 units, beyond 64 bits.
        numberKey(Decimal(999999999999999999, 0), 4);
        FAIL() << "no error";
    } catch (const StoreError& e) {
        EXPECT_EQ(e.code(), ErrorCode::ValueTooWide);
    }
}

// The default Date is not a valid day, yet it needs a key, and that key precedes all real dates
// here.
TEST(IndexKey, DatesSortWithTheEmptyDateFirst) {
    const Date ascending[] = {Date(),           Date(1900, 1, 1),  Date(1999, 12, 31),
                              Date(2000, 1, 1), Date(2024, 2, 29), Date(2999, 12, 31)};
    for (size_t i = 1; i < std::size(ascending); ++i)
        EXPECT_LT(dateKey(ascending[i - 1]), dateKey(ascending[i])) << ascending[i].ymd;
}

TEST(IndexKey, FalseBeforeTrue) {
    EXPECT_LT(logicalKey(false), logicalKey(true));
}

} // namespace
} // namespace wz::store::idx
