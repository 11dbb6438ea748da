/*
 * Checks money and date texts in both directions. Amounts are whole hundredths, so 123456789 reads
 * 1 234 567,89. Parsing takes back what formatting gives, accepts some looser input such as a
 * decimal point, and answers nullopt when the text does not fit.
 */
#include "core/rules/format.h"

#include <gtest/gtest.h>

#include <limits>

namespace wz::core {
namespace {

TEST(MoneyFormat, GroupsCommaAndFt) {
    struct Case {
        Filler amount;
        const char* text;
    };
    // The smallest Filler has no positive counterpart, so it cannot be formatted by negating it
    // first.
    const Case cases[] = {
        {0, "0,00"},
        {5, "0,05"},
        {-5, "-0,05"},
        {100, "1,00"},
        {99999, "999,99"},
        {100000, "1 000,00"},
        {123456789, "1 234 567,89"},
        {-123456789, "-1 234 567,89"},
        {100000000000, "1 000 000 000,00"},
        {std::numeric_limits<Filler>::min(), "-92 233 720 368 547 758,08"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatAmount(c.amount), c.text);
        EXPECT_EQ(formatMoney(c.amount), std::string(c.text) + " Ft");
    }
}

TEST(MoneyFormat, ParsesWhatItShows) {
    struct Case {
        const char* text;
        std::optional<Filler> amount;
    };
    // One decimal digit means tenths: -12,5 is -1250. A third decimal is refused instead of
    // rounded, and a number too large for Filler gives nullopt.
    const Case cases[] = {
        {"1 234 567,89", 123456789},
        {"1 234 567,89 Ft", 123456789},
        {"-12,5", -1250},
        {"  7", 700},
        {"0,05", 5},
        {"12.30", 1230},
        {",5", 50},
        {"", std::nullopt},
        {"12,345", std::nullopt},
        {"12a", std::nullopt},
        {"-", std::nullopt},
        {"1,2,3", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parseAmount(c.text), c.amount) << '"' << c.text << '"';
    // Goes through formatMoney, so the blanks and the Ft suffix are parsed too.
    for (Filler v : {Filler{0}, Filler{-1}, Filler{123456789}, Filler{-100000}})
        EXPECT_EQ(parseAmount(formatMoney(v)), v);
}

TEST(DateFormat, BothWays) {
    EXPECT_EQ(formatDate(Date(2024, 12, 30)), "2024.12.30");
    EXPECT_EQ(formatDate(Date(2024, 1, 5)), "2024.01.05");
    EXPECT_EQ(formatDate(Date{}), "");

    struct Case {
        const char* text;
        std::optional<Date> date;
    };
    // Blank input is a valid empty date, while nullopt marks text that is not a date; callers must
    // tell the two apart.
    const Case cases[] = {
        {"2024.12.30", Date(2024, 12, 30)},
        {"2024.02.29", Date(2024, 2, 29)},
        {" 2024.02.29 ", Date(2024, 2, 29)},
        {"", Date{}},
        {"    .  .  ", Date{}}, // the blank input mask
        {"2023.02.29", std::nullopt},
        {"2024.04.31", std::nullopt},
        {"2024.13.01", std::nullopt},
        {"2024.00.10", std::nullopt},
        {"0000.01.01", std::nullopt},
        {"2024.1.30", std::nullopt},
        {"2024-12-30", std::nullopt},
        {"30.12.2024", std::nullopt},
        {"2024.12.3x", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parseDate(c.text), c.date) << '"' << c.text << '"';
}

} // namespace
} // namespace wz::core
