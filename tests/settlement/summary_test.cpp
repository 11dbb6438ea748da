// Summary buckets, the rates each rule set accepts, and the closing totals.
#include "core/store/store_error.h"
#include "settlement/summary.h"

#include <gtest/gtest.h>

namespace wz::settlement {
namespace {

// Fills just the fields that the tests vary, plus a fixed 18-digit orvos that the detail text
// repeats. The afa text is three characters wide, so shorter rates need leading spaces, as in "
// 5".
SummaryItem item(Filler support, const char* afa, const char* forgkod, char kind,
                 bool permit = false) {
    SummaryItem s;
    s.support = support;
    s.afa = afa;
    s.forgkod = forgkod;
    s.kind = kind;
    s.permit = permit;
    s.orvos = "123456789012345678";
    return s;
}

// -1 means that the item belongs to no bucket. The permit matters for code 00 with kind 3, which
// moves from Stam to Seng, while kind 4 with a permit is still Skot.
TEST(Summary, BucketByTrafficCodePermitAndItemKind) {
    struct Case {
        const char* forgkod;
        char kind;
        bool permit;
        int bucket;
    } cases[] = {
        {"00", '3', false, Stam},   {"00", '3', true, Seng},    {"00", '4', true, Skot},
        {"84", '3', false, Skolcs}, {"K6", '4', false, Skolcs}, {"R1", '3', false, Sjav},
        {"J0", '3', true, -1},      {"41", '3', false, Sktam},  {"46", '4', false, Skkot},
        {"47", '3', false, -1},     {"L2", '3', false, Skjav},  {"M6", '4', true, Skjav},
        {"J7", '3', false, -1},     {"00", '5', false, -1},     {"61", '3', false, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bucketOf(item(100, "  5", c.forgkod, c.kind, c.permit)), c.bucket)
            << c.forgkod << c.kind << c.permit;
}

// Code 0 is an accepted item and 5 a refused rate. The same rate can go either way: under
// From2012, 20 % is refused for code 00 but accepted for 84. Text that is no rate at all, such as
// " XX", is refused too.
TEST(Summary, RatesAcceptedByEachRuleSet) {
    struct Case {
        RuleSet rules;
        const char* forgkod;
        char kind;
        const char* afa;
        int code;
    } cases[] = {
        {RuleSet::From2012, "00", '3', " 27", 0},   {RuleSet::From2012, "00", '3', " 20", 5},
        {RuleSet::From2012, "00", '4', " 20", 5},   {RuleSet::From2012, "84", '3', " 20", 0},
        {RuleSet::From2012, "41", '3', "TAM", 0},   {RuleSet::From2009, "00", '3', " 18", 0},
        {RuleSet::From2009, "84", '3', " 27", 5},   {RuleSet::From2009, "J2", '3', "TAM", 5},
        {RuleSet::From2009, "41", '3', "  0", 0},   {RuleSet::Before2009, "00", '3', " 15", 0},
        {RuleSet::Before2009, "00", '4', "  5", 5}, {RuleSet::Before2009, "84", '3', " 27", 0},
        {RuleSet::From2012, "00", '3', " XX", 5},
    };
    for (const auto& c : cases) {
        // A new Summary for each case keeps earlier items from influencing the result.
        Summary s;
        std::string detail;
        EXPECT_EQ(s.add(c.rules, item(100, c.afa, c.forgkod, c.kind), detail), c.code)
            << c.forgkod << c.kind << c.afa;
    }
}

TEST(Summary, DetailTextNamesBucketCodeAndNumber) {
    Summary s;
    std::string detail;
    EXPECT_EQ(s.add(RuleSet::From2012, item(100, " 20", "00", '4'), detail), 5);
    EXPECT_EQ(detail, "ÁFA kötszer\r\n123456789012345678          3");
    // Code 99 yields no bucket title, so the first line is empty. The number is right-aligned: 3
    // and 99 end in the same column.
    EXPECT_EQ(s.add(RuleSet::From2012, item(100, " 20", "99", '4'), detail), 5);
    EXPECT_EQ(detail, "\r\n123456789012345678         99");
    // The same string is passed again on purpose: a refusal without detail must clear the text
    // left by the previous call.
    EXPECT_EQ(s.add(RuleSet::From2009, item(100, " 27", "00", '4'), detail), 5);
    EXPECT_EQ(detail, "");
}

TEST(Summary, ClosingDerivesVatAndSideTotals) {
    Summary s("00");
    std::string d;
    s.add(RuleSet::From2012, item(12700, " 27", "00", '3'), d);
    s.add(RuleSet::From2012, item(10500, "  5", "00", '4'), d); // rejected: not a dressing rate
    s.add(RuleSet::From2012, item(2540, " 27", "00", '4'), d);
    s.add(RuleSet::From2012, item(12000, " 20", "84", '3'), d); // rental at 20 %
    s.add(RuleSet::From2012, item(-12700, " 27", "42", '3'), d);
    s.add(RuleSet::From2012, item(500, "TAM", "J2", '3'), d);
    // The fee is negative and gross: 30000 at 27 % splits into 23622 net and 6378 VAT. It has to
    // be set before close(), which derives the values read below.
    s.setFee(-30000, 27);
    s.close();
    EXPECT_EQ(s.value("stam27net"), 10000);
    EXPECT_EQ(s.value("stam27afa"), 2700);
    EXPECT_EQ(s.value("skot27net"), 2000);
    EXPECT_EQ(s.value("skolcs20net"), 10000);
    EXPECT_EQ(s.value("skolcs20afa"), 2000);
    // The refused 10500 is missing from the sum, and so are the correction items, which have their
    // own totals: 12700 + 2540 + 12000 - 30000 = -2760.
    EXPECT_EQ(s.value("stambr"), 12700 + 2540 + 12000 - 30000);
    EXPECT_EQ(s.value("stamnet"), 10000 + 2000 + 10000 - 23622);
    EXPECT_EQ(s.value("stamafa"), 2700 + 540 + 2000 - 6378);
    EXPECT_EQ(s.value("skorrbr"), -12200);
    // The TAM item carries no VAT, so its 500 counts in full as net beside the -10000 net of the
    // correction.
    EXPECT_EQ(s.value("skorrnet"), -10000 + 500);
    EXPECT_EQ(s.value("skjavtambr"), 500);
    EXPECT_EQ(s.value("venykezafa"), -6378);
    EXPECT_EQ(s.value("gvenyar"), 254);
    // A known name with no items behind it gives 0, while an unknown one throws. The loop below
    // checks that each listed name can be looked up.
    EXPECT_EQ(s.value("sktam0br"), 0);
    EXPECT_THROW(s.value("stam99br"), core::UnknownName);
    for (const auto& n : s.names()) EXPECT_NO_THROW(s.value(n)) << n;
}

} // namespace
} // namespace wz::settlement
