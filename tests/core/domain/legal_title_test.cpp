/*
 * Checks how the legal title of a prescription line decides the support and the amounts derived
 * from it. computeLine takes the item, its code, the title's conditions and the base values of the
 * line, then yields unit amounts and totals for the quantity. allowedUnderTitle answers separately
 * whether the item may be given under a title and tells the user why not. Both accept a null item
 * and a null message interface. The helpers below supply one item with known prices and the base
 * values drawn from it.
 */
#include "core/domain/legal_title.h"

#include "support/scripted_messages.h"

#include <gtest/gtest.h>

namespace wz::domain {
namespace {

using RecordingMessages = wz::test::ScriptedMessages;
using store::Date;
using store::Decimal;
using wz::test::ShownMessage;

Money ft(int64_t forint) {
    return Money::fromForint(forint);
}

// The ordinary base: price, reference price and support from the master, no additional support,
// the picked support the master's.
LineValues ordinary(const Item& m) {
    LineValues l;
    l.far = m.far;
    l.tbar = m.tbar;
    l.tbft = m.tbft;
    l.etbft = m.tbft;
    return l;
}

// The five amounts all differ, so an expected figure shows which field it came from: 9500 can only
// be r100ft and 8500 only r90ft. The eligibility flags are left unset for the tests to switch.
Item master() {
    Item m;
    m.cikk = "123456789";
    m.far = ft(10000);
    m.tbar = ft(9000);
    m.tbft = ft(8000);
    m.r100ft = ft(9500);
    m.r90ft = ft(8500);
    return m;
}

TEST(LegalTitle, EachTitleOverItsRows) {
    struct Case {
        const char* what;
        int jog;
        bool allowed; // the title's flags set on the item
        TitleConditions extra;
        int64_t tbft, kvaft, etbft; // forint
    };
    const auto cond = [](Date bdat, bool repairOrRental, std::optional<Money> permit, bool hr100) {
        TitleConditions c;
        c.bdat = bdat;
        c.repairOrRental = repairOrRental;
        c.permitSupport = permit;
        c.hr100 = hr100;
        return c;
    };
    const Date after(2024, 5, 1);
    // In the rows where title 2, 7 or 8 is allowed, kvaft is the new support less the picked one.
    // Title 2 pays the full price, 10000 - 8000 = 2000. Title 7 pays the reference price and picks
    // r90ft, 9000 - 8500 = 500; with a repair the subtraction uses the master's 8000 and gives
    // 1000. Title 8 picks r100ft, so 9000 - 9500 goes below zero and is kept as -500.
    const Case cases[] = {
        {"1 no permit", 1, true, cond(after, false, {}, false), 8000, 0, 8000},
        {"1 permit", 1, true, cond(after, false, ft(7000), false), 7000, 0, 8000},
        {"2 allowed", 2, true, cond(after, false, {}, false), 10000, 2000, 8000},
        {"2 not allowed", 2, false, cond(after, false, {}, false), 0, 0, 8000},
        {"3 before 2006.07.01", 3, true, cond(Date(2006, 6, 30), false, {}, false), 10000, 2000,
         8000},
        {"3 on 2006.07.01", 3, true, cond(Date(2006, 7, 1), false, {}, false), 9000, 1000, 8000},
        {"3 empty date", 3, true, cond(Date(), false, {}, false), 10000, 2000, 8000},
        {"3 not allowed", 3, false, cond(after, false, {}, false), 0, 0, 8000},
        {"4 allowed", 4, true, cond(after, false, {}, false), 9000, 0, 8000},
        {"4 not allowed", 4, false, cond(after, false, {}, false), 0, 0, 8000},
        {"5 allowed", 5, true, cond(after, false, {}, false), 9500, 0, 8000},
        {"5 rental", 5, true, cond(after, true, {}, false), 8000, 0, 8000},
        {"5 not allowed", 5, false, cond(after, false, {}, false), 0, 0, 8000},
        {"6 allowed", 6, true, cond(after, false, {}, false), 8500, 0, 8000},
        {"6 repair", 6, true, cond(after, true, {}, false), 8000, 0, 8000},
        {"7 allowed", 7, true, cond(after, false, {}, false), 9000, 500, 8500},
        {"7 repair", 7, true, cond(after, true, {}, false), 9000, 1000, 8500},
        {"7 not allowed", 7, false, cond(after, false, {}, false), 0, 0, 8000},
        {"8 allowed", 8, true, cond(after, false, {}, false), 9000, -500, 9500},
        {"8 not allowed", 8, false, cond(after, false, {}, false), 0, 0, 8000},
        {"9", 9, true, cond(after, false, {}, false), 10000, 2000, 8000},
        {"9 hr100", 9, true, cond(after, false, {}, true), 10000, 10000, 8000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Item m = master();
        // All five flags are switched together, so a row tells allowed from not allowed and does
        // not say which flag its title reads.
        m.rhon = m.rkgy = m.ruba = m.r100 = m.r90 = c.allowed;
        TitleConditions t = c.extra;
        t.jog = c.jog;
        RecordingMessages messages;
        const LineValues l = computeLine(&m, m.cikk, t, ordinary(m), Decimal(2, 0), &messages);
        EXPECT_EQ(l.tbft, ft(c.tbft));
        EXPECT_EQ(l.kvaft, ft(c.kvaft));
        EXPECT_EQ(l.etbft, ft(c.etbft));
        EXPECT_EQ(l.far, ft(10000));
        // The value follows the unit price times the quantity of 2, whatever the title.
        EXPECT_EQ(l.ertek, ft(20000));
        EXPECT_EQ(l.tbtam, ft(2 * c.tbft));
        // The remainder is taken from the two totals. Under title 2 the support equals the price
        // and the remainder is 0; under title 4 it is 20000 - 18000 = 2000.
        EXPECT_EQ(l.terit, l.ertek - l.tbtam);
        // A title that is not allowed sets the support to zero without a word. The refusal text
        // belongs to allowedUnderTitle.
        EXPECT_TRUE(messages.shown.empty());
    }
}

TEST(LegalTitle, CapCorrectionLineKeepsItsSupportUnderFiveAndSix) {
    Item m = master();
    m.r100 = m.r90 = true;
    // The price stays at zero and only the support is stored, so the remainder comes out as 0 -
    // 2300 = -2300.
    LineValues stored;
    stored.tbft = ft(2300);
    stored.etbft = ft(2300);
    for (int jog : {5, 6}) {
        TitleConditions t;
        t.jog = jog;
        for (const char* code : {"310196026", "310196026 "}) {
            // The code passed in decides here, not the item's own cikk, which is still 123456789.
            // Without the exception titles 5 and 6 would replace the stored 2300 with 9500 and
            // 8500.
            const LineValues l = computeLine(&m, code, t, stored, Decimal(1, 0), nullptr);
            EXPECT_EQ(l.tbft, ft(2300)) << jog << "'" << code << "'";
            EXPECT_EQ(l.terit, -ft(2300));
        }
    }
}

TEST(LegalTitle, QuantitiesRoundHalfAwayFromZero) {
    Item m = master();
    m.far = Money::fromFiller(333);
    m.tbft = Money::fromFiller(111);
    TitleConditions t;
    // The quantity is -1.50. Value and support are each rounded on their own, and the remainder is
    // the difference of the rounded figures: -500 + 167 = -333. This way the three always add up.
    const LineValues l = computeLine(&m, m.cikk, t, ordinary(m), Decimal(-150, 2), nullptr);
    EXPECT_EQ(l.ertek.filler(), -500); // -4,995
    EXPECT_EQ(l.tbtam.filler(), -167); // -1,665
    EXPECT_EQ(l.terit.filler(), -333);
}

TEST(LegalTitle, MissingItemWarnsOnlyWhenAskedAndCountsAsZero) {
    TitleConditions t;
    t.jog = 2;
    LineValues base;
    base.far = ft(100);
    RecordingMessages messages;
    const LineValues l = computeLine(nullptr, "555555555  ", t, base, Decimal(1, 0), &messages);
    EXPECT_EQ(l.tbft, Money());
    // The price in the base still counts when the item is missing; it is the support that drops to
    // zero.
    EXPECT_EQ(l.ertek, ft(100));
    ASSERT_EQ(messages.shown.size(), 1u);
    // The code is shown without the trailing blanks it was passed with.
    EXPECT_EQ(messages.shown[0],
              (ShownMessage{"warning", "Nincs ilyen cikk!", "Hiba! Cikk=555555555"}));
    // The load passes no interface: the same values, silently.
    const LineValues silent = computeLine(nullptr, "555555555", t, base, Decimal(1, 0), nullptr);
    EXPECT_EQ(silent.tbft, l.tbft);
    EXPECT_EQ(silent.terit, l.terit);
}

TEST(LegalTitle, EligibilityMessages) {
    struct Case {
        int jog;
        const char* text; // nullptr: every item is accepted
    };
    const Case cases[] = {
        {1, nullptr},
        {2, "A cikk nem adható honvédelem jogcímre!"},
        {3, "A cikk nem adható közgyógy jogcímre!"},
        {4, "A cikk nem adható üzemi baleset jogcímre!"},
        {5, "A cikk nem adható EÜ kiemelt jogcímre!"},
        {6, "A cikk nem adható EÜ emelt jogcímre!"},
        {7, "A cikk nem adható Közgyógy + EÜ emelt jogcímre!"},
        {8, "A cikk nem adható Közgyógy + EÜ kiemelt jogcímre!"},
        {9, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.jog);
        // No flag is set, so titles 2 to 8 must refuse this item, while 1 and 9 accept it without
        // looking at a flag.
        Item none = master();
        RecordingMessages messages;
        EXPECT_EQ(allowedUnderTitle(&none, none.cikk, c.jog, &messages), c.text == nullptr);
        if (c.text) {
            ASSERT_EQ(messages.shown.size(), 1u);
            EXPECT_EQ(messages.shown[0], (ShownMessage{"warning", c.text, ""}));
        } else {
            EXPECT_TRUE(messages.shown.empty());
        }
        Item all = master();
        all.rhon = all.rkgy = all.ruba = all.r100 = all.r90 = true;
        EXPECT_TRUE(allowedUnderTitle(&all, all.cikk, c.jog, &messages));
    }
    // Titles 7 and 8 need both flags.
    Item kgyOnly = master();
    kgyOnly.rkgy = true;
    EXPECT_FALSE(allowedUnderTitle(&kgyOnly, kgyOnly.cikk, 7, nullptr));
    EXPECT_FALSE(allowedUnderTitle(&kgyOnly, kgyOnly.cikk, 8, nullptr));
    RecordingMessages messages;
    // Title 1 takes any item that exists, but a missing one is refused even there, with its own
    // message.
    EXPECT_FALSE(allowedUnderTitle(nullptr, "1", 1, &messages));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Nincs ilyen cikk!");
}

} // namespace
} // namespace wz::domain
