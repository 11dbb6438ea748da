/*
 * Pins small pure functions on item codes, three-character codes, Hungarian capitals and calendar
 * dates. The cases are tables of input and expected output that share no state, so a row can be
 * added without touching the others. Much of the weight lies on edge input: blanks, empty text, an
 * empty date and values that are too long.
 */
#include "core/domain/calendar.h"
#include "core/domain/item_codes.h"
#include "core/domain/legal_dates.h"
#include "core/domain/text.h"

#include <gtest/gtest.h>

namespace wz::domain {
namespace {

TEST(ItemCodes, WholeValueWithTrailingBlanksIgnored) {
    EXPECT_TRUE(isCapCorrectionItem("310196026"));
    EXPECT_TRUE(isCapCorrectionItem("310196026   "));
    EXPECT_FALSE(isCapCorrectionItem("31019602"));   // a prefix never matches
    EXPECT_FALSE(isCapCorrectionItem("3101960261")); // nor a longer code
    EXPECT_FALSE(isCapCorrectionItem(" 310196026"));
    EXPECT_FALSE(isCapCorrectionItem(""));
    EXPECT_TRUE(isPrescriptionFeeItem("999999999 "));
    EXPECT_FALSE(isPrescriptionFeeItem("310196026"));
}

TEST(LegalDates, InTheirOrder) {
    EXPECT_LT(kReferencePriceFrom, kPrescriptionFeeFrom);
    EXPECT_LT(kPrescriptionFeeFrom, kCopaymentCapFrom);
    EXPECT_LT(store::Date(), kReferencePriceFrom); // an empty date is earlier than any
}

TEST(Code3, RightAlignedInThree) {
    struct Case {
        const char* in;
        char fill;
        const char* out;
    };
    // Blanks on both sides go first, then the fill is put on the left: "27 " becomes "27" and then
    // " 27". Text longer than three is not cut, so "1000" comes back whole.
    const Case cases[] = {
        {"5", ' ', "  5"},   {" 27", ' ', " 27"},   {"27 ", ' ', " 27"},
        {"TAM", ' ', "TAM"}, {"", ' ', "   "},      {"98", '0', "098"},
        {"100", '0', "100"}, {"1000", ' ', "1000"}, {"NT", ' ', " NT"},
    };
    for (const Case& c : cases) EXPECT_EQ(code3(c.in, c.fill), c.out) << "'" << c.in << "'";
    EXPECT_EQ(code3(5LL), "  5");
    EXPECT_EQ(code3(27LL, '0'), "027");
}

TEST(HungarianUpper, AccentedLettersAndAscii) {
    EXPECT_EQ(hungarianUpper("árvíztűrő tükörfúrógép"), "ÁRVÍZTŰRŐ TÜKÖRFÚRÓGÉP");
    EXPECT_EQ(hungarianUpper("Kgy+eü 90%"), "KGY+EÜ 90%");
    EXPECT_EQ(hungarianUpper("ÁÉ already"), "ÁÉ ALREADY");
    EXPECT_EQ(hungarianUpper("ß€"), "ß€"); // outside the table: kept as it is
    EXPECT_EQ(hungarianUpper(""), "");
}

TEST(Calendar, AddMonthsKeepsTheDayWhereTheMonthHasIt) {
    struct Case {
        store::Date in;
        int months;
        store::Date out;
    };
    // A day the target month lacks falls back to its last day: 31 January plus one gives 29
    // February in 2024 and 28 in 2023. Thirteen months from December 2024 cross two year ends, and
    // an empty date stays empty whatever is added.
    const Case cases[] = {
        {store::Date(2024, 1, 31), 1, store::Date(2024, 2, 29)},
        {store::Date(2023, 1, 31), 1, store::Date(2023, 2, 28)},
        {store::Date(2024, 3, 1), -3, store::Date(2023, 12, 1)},
        {store::Date(2024, 12, 15), 13, store::Date(2026, 1, 15)},
        {store::Date(2024, 5, 1), 0, store::Date(2024, 5, 1)},
        {store::Date(), 5, store::Date()},
    };
    for (const Case& c : cases) EXPECT_EQ(addMonths(c.in, c.months), c.out) << c.in.ymd;
    EXPECT_TRUE(isValid(store::Date(2000, 2, 29)));
    EXPECT_FALSE(isValid(store::Date(1900, 2, 29)));
    EXPECT_FALSE(isValid(store::Date(2024, 13, 1)));
    EXPECT_FALSE(isValid(store::Date()));
}

} // namespace
} // namespace wz::domain
