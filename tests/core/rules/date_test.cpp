/*
 * Checks calendar arithmetic on dates that may be empty, and their eight-character text form. The
 * empty date passes through month bounds and day addition unchanged, counts as invalid, and has
 * blanks as its text. Dates and day numbers must convert both ways without loss. Many cases sit on
 * leap days, century years and year ends, where a simpler rule would go wrong.
 */
#include "core/rules/date.h"

#include <gtest/gtest.h>

namespace wz::core {
namespace {

// February shows the full leap rule: 1900 divides by 100 but not by 400 and has 28 days, while
// 2000 divides by 400 and has 29.
TEST(MonthBounds, EomBomBoyOverLeapYears) {
    struct Case {
        Date in, eom, bom, boy;
    };
    const Case cases[] = {
        {Date(2024, 2, 10), Date(2024, 2, 29), Date(2024, 2, 1), Date(2024, 1, 1)},
        {Date(2023, 2, 28), Date(2023, 2, 28), Date(2023, 2, 1), Date(2023, 1, 1)},
        {Date(1900, 2, 1), Date(1900, 2, 28), Date(1900, 2, 1), Date(1900, 1, 1)},  // not leap
        {Date(2000, 2, 15), Date(2000, 2, 29), Date(2000, 2, 1), Date(2000, 1, 1)}, // leap
        {Date(2024, 12, 31), Date(2024, 12, 31), Date(2024, 12, 1), Date(2024, 1, 1)},
        {Date(2024, 4, 1), Date(2024, 4, 30), Date(2024, 4, 1), Date(2024, 1, 1)},
        {Date{}, Date{}, Date{}, Date{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.ymd);
        EXPECT_EQ(eom(c.in), c.eom);
        EXPECT_EQ(bom(c.in), c.bom);
        EXPECT_EQ(boy(c.in), c.boy);
    }
}

TEST(DayArithmetic, CrossesMonthYearAndLeapDay) {
    EXPECT_EQ(addDays(Date(2024, 2, 28), 1), Date(2024, 2, 29));
    EXPECT_EQ(addDays(Date(2023, 2, 28), 1), Date(2023, 3, 1));
    EXPECT_EQ(addDays(Date(2024, 12, 31), 1), Date(2025, 1, 1));
    EXPECT_EQ(addDays(Date(2025, 1, 1), -1), Date(2024, 12, 31));
    EXPECT_EQ(addDays(Date(1969, 12, 31), 1), Date(1970, 1, 1));
    // 2024 is a leap year, so 366 days reach the next 1 January.
    EXPECT_EQ(addDays(Date(2024, 1, 1), 366), Date(2025, 1, 1));
    EXPECT_EQ(addDays(Date{}, 5), Date{});
    // Round trip over a long stretch, leap centuries included.
    for (int64_t n = toDayNumber(Date(1899, 12, 1)); n < toDayNumber(Date(2101, 1, 1)); n += 17) {
        // Steps of 17 days are shorter than any month, so each month from December 1899 to
        // December 2100 is visited.
        const Date d = fromDayNumber(n);
        ASSERT_TRUE(isValid(d)) << d.ymd;
        ASSERT_EQ(toDayNumber(d), n);
    }
}

TEST(Validity, RejectsImpossibleDates) {
    EXPECT_TRUE(isValid(Date(2024, 2, 29)));
    EXPECT_FALSE(isValid(Date(2023, 2, 29)));
    EXPECT_FALSE(isValid(Date(2024, 4, 31)));
    EXPECT_FALSE(isValid(Date(2024, 13, 1)));
    EXPECT_FALSE(isValid(Date(2024, 0, 1)));
    EXPECT_FALSE(isValid(Date(2024, 1, 0)));
    EXPECT_FALSE(isValid(Date{}));
}

TEST(Stod, EightDigitsOnly) {
    struct Case {
        const char* text;
        Date expected;
    };
    // Text that is not a real date in eight digits gives the empty date, not an error; trailing
    // blanks are allowed.
    const Case cases[] = {
        {"20241230", Date(2024, 12, 30)},
        {"20240229", Date(2024, 2, 29)},
        {"20230229", Date{}}, // impossible
        {"2024123", Date{}},
        {"202412300", Date{}},
        {"2024-1-3", Date{}},
        {"2024123a", Date{}},
        {"", Date{}},
        {"        ", Date{}},
        {"20241230  ", Date(2024, 12, 30)}, // a padded field
    };
    for (const Case& c : cases) EXPECT_EQ(stod(c.text), c.expected) << '"' << c.text << '"';
}

TEST(Dtos, EightDigitsOrBlanks) {
    EXPECT_EQ(dtos(Date(2024, 1, 5)), "20240105");
    // The year is padded to four digits, which keeps the width at eight.
    EXPECT_EQ(dtos(Date(987, 6, 5)), "09870605");
    EXPECT_EQ(dtos(Date{}), "        ");
    // The full name matters: a std::string argument would bring in std::stod by argument-dependent
    // lookup.
    EXPECT_EQ(wz::core::stod(dtos(Date(2024, 12, 30))), Date(2024, 12, 30));
}

TEST(WeekdayNames, HungarianAndThreeLetter) {
    // 2024.12.30 was a Monday.
    const char* longNames[] = {"Hétfő",  "Kedd",    "Szerda",  "Csütörtök",
                               "Péntek", "Szombat", "Vasárnap"};
    const char* shortNames[] = {"HET", "KED", "SZE", "CSU", "PEN", "SZO", "VAS"};
    for (int i = 0; i < 7; ++i) {
        const Date d = addDays(Date(2024, 12, 30), i);
        EXPECT_EQ(isoWeekday(d), i + 1);
        EXPECT_EQ(cdow_h(d), longNames[i]);
        // A given day number wins, so the empty date does not matter here.
        EXPECT_EQ(nap3(Date{}, i + 1), shortNames[i]);
        EXPECT_EQ(nap3(d), shortNames[i]); // day 0: the weekday of the start-up date
    }
    EXPECT_EQ(isoWeekday(Date(2000, 2, 29)), 2);
    EXPECT_EQ(isoWeekday(Date(1900, 3, 1)), 4);
    EXPECT_EQ(cdow_h(Date{}), "");
    // Day numbers run from 1 to 7, with 0 meaning the date's own weekday; 8 and -1 give an empty
    // text.
    EXPECT_EQ(nap3(Date(2024, 12, 30), 8), "");
    EXPECT_EQ(nap3(Date(2024, 12, 30), -1), "");
    EXPECT_EQ(nap3(Date{}, 0), "");
}

} // namespace
} // namespace wz::core
