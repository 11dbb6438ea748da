/*
 * Checks the amounts that computeLine derives for one line from an item, a legal title, a date and
 * a quantity. The item's five amounts all differ, so an expected value shows which of them the
 * title picked. Unit amounts are compared first, then the line's totals, which are the unit
 * amounts times the pieces.
 */
#include "eprescription/line_computation.h"

#include "core/domain/item_codes.h"

#include <gtest/gtest.h>

namespace wz::eprescription {
namespace {

using domain::Money;

Money f(int64_t filler) {
    return Money::fromFiller(filler);
}

// far 10 000, tbar 9 000, tbft 8 000, r100ft 8 500, r90ft 7 000 (fillér below).
domain::Item item(bool allowed) {
    // One switch sets the five permission flags together, so a case tests a title either with its
    // permission or without it.
    domain::Item m;
    m.far = f(1000000);
    m.tbar = f(900000);
    m.tbft = f(800000);
    m.r100ft = f(850000);
    m.r90ft = f(700000);
    m.rhon = m.rkgy = m.ruba = m.r100 = m.r90 = allowed;
    return m;
}

// Quantities are given in hundredths: 200 is two pieces, 150 is one and a half.
store::Decimal pieces(int64_t hundredths) {
    return store::Decimal(hundredths, 2);
}

TEST(LineComputation, LegalTitles) {
    struct Case {
        const char* what;
        int jog;
        bool allowed;
        store::Date bdat;
        int64_t tbft, kvaft, etbft;
    };
    const store::Date late(2024, 3, 10);
    // In the allowed cases of titles 2, 3, 7 and 8, and in title 9, kvaft is tbft less etbft.
    // Title 7 takes tbar 900000 and r90ft 700000, which leaves 200000; title 8 takes r100ft 850000
    // instead, which leaves 50000. Where a title is not allowed, tbft is 0 but etbft still shows
    // the item's own 800000.
    const Case cases[] = {
        {"1 normative", 1, false, late, 800000, 0, 800000},
        {"2 allowed: full price", 2, true, late, 1000000, 200000, 800000},
        {"2 not allowed", 2, false, late, 0, 0, 800000},
        {"3 before 2006.07.01: price", 3, true, store::Date(2006, 6, 30), 1000000, 200000, 800000},
        {"3 from 2006.07.01: reference price", 3, true, store::Date(2006, 7, 1), 900000, 100000,
         800000},
        {"3 empty date counts as early", 3, true, store::Date(), 1000000, 200000, 800000},
        {"3 not allowed", 3, false, late, 0, 0, 800000},
        {"4 allowed: the smaller", 4, true, late, 900000, 0, 800000},
        {"4 not allowed", 4, false, late, 0, 0, 800000},
        {"5 allowed", 5, true, late, 850000, 0, 800000},
        {"5 not allowed", 5, false, late, 0, 0, 800000},
        {"6 allowed", 6, true, late, 700000, 0, 800000},
        {"7 allowed", 7, true, late, 900000, 200000, 700000},
        {"7 not allowed", 7, false, late, 0, 0, 800000},
        {"8 allowed", 8, true, late, 900000, 50000, 850000},
        {"9 war invalid", 9, false, late, 1000000, 200000, 800000},
    };
    for (const Case& c : cases) {
        const domain::Item m = item(c.allowed);
        const LoadedLine l = computeLine(&m, c.jog, c.bdat, "123456789", pieces(200));
        const domain::LineValues& v = l.values;
        EXPECT_EQ(v.tbft, f(c.tbft)) << c.what;
        EXPECT_EQ(v.kvaft, f(c.kvaft)) << c.what;
        EXPECT_EQ(v.etbft, f(c.etbft)) << c.what;
        EXPECT_EQ(v.far, f(1000000)) << c.what;
        EXPECT_EQ(l.etbar, f(900000)) << c.what;
        // Two pieces at 1000000 fillér each; the price side does not depend on the title.
        EXPECT_EQ(v.ertek, f(2000000)) << c.what;
        EXPECT_EQ(v.tbtam, f(2 * c.tbft)) << c.what;
        EXPECT_EQ(v.terit, v.ertek - v.tbtam) << c.what;
    }
}

TEST(LineComputation, CapCorrectionItemKeepsItsSupportUnderTitlesFiveAndSix) {
    const domain::Item m = item(false);
    for (int jog : {5, 6}) {
        // The item's flags are off, which gives 0 for an ordinary code under title 5; this code
        // keeps the item's tbft of 800000.
        const LoadedLine l = computeLine(&m, jog, {}, domain::kCapCorrectionItem, pieces(100));
        EXPECT_EQ(l.values.tbft, f(800000)) << jog;
    }
}

TEST(LineComputation, MissingItemAndRounding) {
    // Without an item there are no prices, so even title 9, which needs no permission flag, yields
    // zero amounts.
    const LoadedLine none = computeLine(nullptr, 9, {}, "999000111", pieces(300));
    EXPECT_EQ(none.values.ertek, Money());
    EXPECT_EQ(none.values.tbtam, Money());
    EXPECT_EQ(none.values.terit, Money());

    domain::Item m;
    m.far = f(333); // 3,33
    m.tbft = f(111);
    const LoadedLine l = computeLine(&m, 1, {}, "1", pieces(150)); // 1,5 pieces
    EXPECT_EQ(l.values.ertek, f(500));                             // 4,995 -> 5,00
    EXPECT_EQ(l.values.tbtam, f(167));                             // 1,665 -> 1,67
    EXPECT_EQ(l.values.terit, f(333));
}

} // namespace
} // namespace wz::eprescription
