/*
 * Checks how idoszak turns a closing date and a frequency code into the next period. The start
 * follows from the closing date alone, while the end also depends on the code. A table of closing
 * dates drives the main test, and a second test covers the empty date.
 */
#include "core/rules/period.h"

#include <gtest/gtest.h>

namespace wz::core {
namespace {

TEST(Idoszak, NextPeriodByFrequency) {
    struct Case {
        const char* tbdb;
        Date tbzar;
        Date datum1, datum2;
    };
    // The start is the day after tbzar in each row, so month and year ends roll over: 2024-12-31
    // gives 2025-01-01. With "1" the end is the last day of the start's month. With "2" the 15th
    // is the end only where tbzar closes a month; closing on 9 March starts on the 10th and still
    // ends on the 31st. With "4" the ends are the 7th, 15th, 23rd and the month's last day.
    const Case cases[] = {
        // Monthly.
        {"1", Date(2024, 12, 31), Date(2025, 1, 1), Date(2025, 1, 31)},
        {"1", Date(2024, 1, 31), Date(2024, 2, 1), Date(2024, 2, 29)},
        {"1", Date(2023, 1, 31), Date(2023, 2, 1), Date(2023, 2, 28)},
        {"1", Date(2024, 3, 10), Date(2024, 3, 11), Date(2024, 3, 31)},
        // Twice a month.
        {"2", Date(2024, 3, 15), Date(2024, 3, 16), Date(2024, 3, 31)},
        {"2", Date(2024, 3, 31), Date(2024, 4, 1), Date(2024, 4, 15)},
        {"2", Date(2024, 2, 15), Date(2024, 2, 16), Date(2024, 2, 29)},
        {"2", Date(2023, 12, 31), Date(2024, 1, 1), Date(2024, 1, 15)},
        {"2", Date(2024, 3, 9), Date(2024, 3, 10), Date(2024, 3, 31)},
        // Four times a month.
        {"4", Date(2024, 3, 31), Date(2024, 4, 1), Date(2024, 4, 7)},
        {"4", Date(2024, 4, 7), Date(2024, 4, 8), Date(2024, 4, 15)},
        {"4", Date(2024, 4, 15), Date(2024, 4, 16), Date(2024, 4, 23)},
        {"4", Date(2024, 4, 23), Date(2024, 4, 24), Date(2024, 4, 30)},
        {"4", Date(2024, 2, 29), Date(2024, 3, 1), Date(2024, 3, 7)},
        {"4", Date(2023, 2, 28), Date(2023, 3, 1), Date(2023, 3, 7)},
        {"4", Date(2024, 2, 23), Date(2024, 2, 24), Date(2024, 2, 29)},
        {"4", Date(2024, 12, 31), Date(2025, 1, 1), Date(2025, 1, 7)},
        // Off a period boundary the end is left empty.
        {"4", Date(2024, 4, 10), Date(2024, 4, 11), Date{}},
        {"4", Date(2024, 4, 30), Date(2024, 5, 1), Date(2024, 5, 7)},
        {"4", Date(2024, 4, 28), Date(2024, 4, 29), Date{}},
        // Any other frequency follows the weekly rule; blanks around the code do not matter.
        {"", Date(2024, 4, 15), Date(2024, 4, 16), Date(2024, 4, 23)},
        {"3", Date(2024, 4, 10), Date(2024, 4, 11), Date{}},
        {" 2", Date(2024, 3, 15), Date(2024, 3, 16), Date(2024, 3, 31)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tbdb \"" << c.tbdb << "\" tbzar " << c.tbzar.ymd);
        const Period p = idoszak(c.tbzar, c.tbdb);
        // The two ends are compared separately because they can differ in kind: closing on
        // 2024-04-10 with "4" still gives a start, 2024-04-11, beside an empty end.
        EXPECT_EQ(p.datum1, c.datum1);
        EXPECT_EQ(p.datum2, c.datum2);
    }
}

TEST(Idoszak, EmptyClosingDateGivesEmptyPeriod) {
    // With no closing date there is no following day to start from, so both ends stay empty.
    EXPECT_EQ(idoszak(Date{}, "1"), Period{});
}

} // namespace
} // namespace wz::core
