// The fee line and the co-payment cap correction line added and removed at save.
#include "prescriptions/special_lines.h"

#include "prescriptions/subsidy.h"
#include "rx_fixture.h"

namespace wz::prescriptions::test {
namespace {

using wz::test::ShownMessage;

// Shared helpers for the fee and cap tests. They fill micikkek, the list from which the save step
// takes its special items, and add lines to the prescription being edited.
class SpecialLines : public RxFixture {
protected:
    // The same amount goes into far and tbar, while tbsz is the support percentage and afa the VAT
    // rate. The new record stays current in micikkek afterwards.
    void addFundItem(std::string_view cikk, const char* far, int tbsz, int afa) {
        micikkek->appendBlank();
        micikkek->replace("cikk", std::string(cikk));
        micikkek->replace("cikknev", "Alap " + std::string(cikk));
        micikkek->replace("kisz", std::string("1 db"));
        micikkek->replace("far", m(far));
        micikkek->replace("tbar", m(far));
        micikkek->replace("tbsz", Decimal(tbsz, 0));
        micikkek->replace("afa", Decimal(afa, 0));
    }
    // The fee item costs 300 with no support; the cap item has no price and 98 % support. With
    // both present, a special line that does not appear is due to the conditions and not to a
    // missing item.
    void addBothFundItems() {
        addFundItem(domain::kPrescriptionFeeItem, "300", 0, 27);
        addFundItem(domain::kCapCorrectionItem, "0", 98, 5);
    }
    // Lines of 98 % support whose patient shares add up to the given amounts.
    void addCopayLines(std::initializer_list<const char*> shares) {
        // Numbering starts again at 300000001 on each call, so a test that adds further lines has
        // to choose other codes itself. The support amount passed is 0, which leaves the whole
        // given share to the patient although the line is marked 98 %.
        int n = 0;
        for (const char* share : shares)
            addComputedLine("30000000" + std::to_string(++n), " 98", share, "0");
    }
    // Besides telling whether the item has a line, this moves forgtet to it, and the reads and
    // replacements that follow depend on that position.
    bool goToItem(std::string_view cikk) { return edit->findLine(cikk) != 0; }
};

// One prescription header with the fee line expected after saving; expectFee settles both the list
// of items and the total value.
struct FeeCase {
    const char* name;
    int jog;
    store::Date kdat;
    bool korr;
    bool repair;
    bool permit;
    bool storedFee; // a fee line from an earlier save
    bool expectFee;
};

// The fee belongs to title 5 with delivery from 29 March 2007 to 15 August 2009, both days
// included. The cases step one day over each end, then change one condition at a time: title,
// correction, repair, permit and an empty date. Stored fee lines show that saving also removes a
// fee that is no longer due and does not add a second one.
const FeeCase kFeeCases[] = {
    {"day_before_first", 5, store::Date(2007, 3, 28), false, false, false, false, false},
    {"first_day", 5, store::Date(2007, 3, 29), false, false, false, false, true},
    {"last_day", 5, store::Date(2009, 8, 15), false, false, false, false, true},
    {"day_after_last", 5, store::Date(2009, 8, 16), false, false, false, false, false},
    {"stored_fee_removed_after_last_day", 5, store::Date(2009, 8, 16), false, false, false, true,
     false},
    {"stored_fee_kept_not_doubled", 5, store::Date(2008, 1, 1), false, false, false, true, true},
    {"other_title_removes_stored_fee", 1, store::Date(2008, 1, 1), false, false, false, true,
     false},
    {"correction_removes_stored_fee", 5, store::Date(2008, 1, 1), true, false, false, true, false},
    {"repair_gets_none", 5, store::Date(2008, 1, 1), false, true, false, false, false},
    {"permit_gets_none", 5, store::Date(2008, 1, 1), false, false, true, false, false},
    {"empty_delivery_date", 5, store::Date(), false, false, false, false, false},
};

class FeeLine : public SpecialLines, public ::testing::WithParamInterface<FeeCase> {};

TEST_P(FeeLine, AddedOnlyInItsPeriod) {
    const FeeCase& c = GetParam();
    addBothFundItems();
    setHeader("jog", Decimal(c.jog, 0));
    setHeader("kdat", c.kdat);
    setHeader("korr", c.korr);
    if (c.repair) setHeader("javitas", std::string("J"));
    if (c.permit) setHeader("egyengszam", std::string("E1"));
    addComputedLine("300000001", " 90", "1000", "900");
    // The code goes to the current line of forgtet, the one just added, so this must come before
    // the stored fee line is added.
    if (c.korr) forgtet->replace("korr", std::string("K5"));
    if (c.storedFee) addComputedLine(std::string(domain::kPrescriptionFeeItem), "  0", "300", "0");

    // Adding nothing is a success too: the step returns true in all these cases, without a
    // message.
    ASSERT_TRUE(specialLinesAtSave(*edit));
    EXPECT_TRUE(messages.shown.empty());
    const auto items = lineItems();
    if (c.expectFee)
        EXPECT_EQ(items, (std::vector<std::string>{"300000001",
                                                   std::string(domain::kPrescriptionFeeItem)}));
    else
        EXPECT_EQ(items, (std::vector<std::string>{"300000001"}));
    // 1000 for the item plus 300 for the fee. A stored fee that is kept still gives 1300, and one
    // that is removed brings the header back to 1000.
    EXPECT_EQ(head("sertek"), m(c.expectFee ? "1300" : "1000"));
}

// The name of each case becomes part of the test name, so it must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Save, FeeLine, ::testing::ValuesIn(kFeeCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(SpecialLines, FeeLineValuesComeFromTheFundList) {
    addBothFundItems();
    setHeader("jog", Decimal(5, 0));
    setDate("kdat", 2008, 5, 1);
    addComputedLine("300000001", " 90", "1000", "900");
    ASSERT_TRUE(specialLinesAtSave(*edit));
    // The added line has to be made current before its fields can be read.
    ASSERT_TRUE(goToItem(domain::kPrescriptionFeeItem));
    EXPECT_EQ(forgtet->text("sorszam"), "     1");
    EXPECT_EQ(forgtet->trimmed("cikknev"), "Alap 999999999");
    EXPECT_EQ(forgtet->trimmed("kisz"), "1 db");
    EXPECT_EQ(line("menny"), m("1"));
    EXPECT_EQ(line("far"), m("300"));
    EXPECT_EQ(line("tbar"), m("300"));
    EXPECT_EQ(line("tbft"), m("0"));
    EXPECT_EQ(forgtet->text("tbsz"), "  0");
    EXPECT_EQ(forgtet->text("afa"), " 27");
    // One piece at 300 with 0 % support: the patient pays all of it. Together with the 100 left
    // from the ordinary line (1000 - 900) the header shows 400.
    EXPECT_EQ(line("ertek"), m("300"));
    EXPECT_EQ(line("tbtam"), m("0"));
    EXPECT_EQ(line("terit"), m("300"));
    EXPECT_EQ(head("sterit"), m("400"));
}

TEST_F(SpecialLines, CapLineTakesTheCopayAboveFiveThousand) {
    addBothFundItems();
    setDate("kdat", 2009, 8, 16);
    // 4900 + 2400 = 7300 is 2300 above the cap of 5000. The 90 % line added next does not count
    // towards the cap.
    addCopayLines({"4900", "2400"});
    addComputedLine("300000009", " 90", "1000", "900");
    ASSERT_TRUE(specialLinesAtSave(*edit));
    ASSERT_TRUE(goToItem(domain::kCapCorrectionItem));
    EXPECT_EQ(forgtet->trimmed("cikknev"), "Alap 310196026");
    EXPECT_EQ(line("menny"), m("1"));
    EXPECT_EQ(line("far"), m("0"));
    EXPECT_EQ(line("tbft"), m("2300"));
    EXPECT_EQ(line("etbft"), m("2300"));
    EXPECT_EQ(forgtet->text("tbsz"), " 98");
    EXPECT_EQ(forgtet->text("afa"), "  5");
    // The line has no value of its own; it moves 2300 from the patient to the support, hence the
    // negative share.
    EXPECT_EQ(line("ertek"), m("0"));
    EXPECT_EQ(line("tbtam"), m("2300"));
    EXPECT_EQ(line("terit"), m("-2300"));
    // The patient pays 5000 for the 98 % lines and 100 for the other one.
    EXPECT_EQ(head("sterit"), m("5100"));
    // Support is 900 + 2300 = 3200, and the value stays 7300 + 1000 = 8300, because the cap line
    // changes only who pays.
    EXPECT_EQ(head("stbtam"), m("3200"));
    EXPECT_EQ(head("sertek"), m("8300"));
}

struct CapCase {
    const char* name;
    int jog;
    store::Date kdat;
    bool permit;
    // An initializer_list does not own its elements. Those in kCapCases live as long as that
    // array, and the copies handed to the tests refer to them.
    std::initializer_list<const char*> shares;
    bool expectCap;
};

// The cap applies from 16 August 2009, the day after the fee period ends. The sum must be above
// 5000: 3000 + 2000 gives no line, while 2000.01 as the second share does. Titles 1, 5 and 6 are
// capped here, title 3 is not, and a permit number switches the cap off.
const CapCase kCapCases[] = {
    {"before_the_cap_date", 1, store::Date(2009, 8, 15), false, {"7300"}, false},
    {"on_the_cap_date", 1, store::Date(2009, 8, 16), false, {"7300"}, true},
    {"exactly_five_thousand", 1, store::Date(2010, 1, 1), false, {"3000", "2000"}, false},
    {"a_filler_above", 1, store::Date(2010, 1, 1), false, {"3000", "2000.01"}, true},
    {"title_five", 5, store::Date(2010, 1, 1), false, {"7300"}, true},
    {"title_six", 6, store::Date(2010, 1, 1), false, {"7300"}, true},
    {"title_three_not_capped", 3, store::Date(2010, 1, 1), false, {"7300"}, false},
    {"permit_not_capped", 1, store::Date(2010, 1, 1), true, {"7300"}, false},
};

class CapLine : public SpecialLines, public ::testing::WithParamInterface<CapCase> {};

TEST_P(CapLine, Conditions) {
    const CapCase& c = GetParam();
    addBothFundItems();
    setHeader("jog", Decimal(c.jog, 0));
    setHeader("kdat", c.kdat);
    if (c.permit) setHeader("egyengszam", std::string("E1"));
    addCopayLines(c.shares);
    ASSERT_TRUE(specialLinesAtSave(*edit));
    // The search result is itself the check: true only if saving has added the cap line.
    EXPECT_EQ(goToItem(domain::kCapCorrectionItem), c.expectCap);
}

INSTANTIATE_TEST_SUITE_P(Save, CapLine, ::testing::ValuesIn(kCapCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(SpecialLines, CapLineRemovedAndRecreatedWithTheNewAmount) {
    addBothFundItems();
    // Inside the cap period and long after the fee period, so the cap line is the only special
    // line that can appear.
    setDate("kdat", 2012, 3, 1);
    addCopayLines({"4900", "2400"});
    ASSERT_TRUE(specialLinesAtSave(*edit));
    ASSERT_TRUE(goToItem(domain::kCapCorrectionItem));
    EXPECT_EQ(line("tbft"), m("2300"));

    // The second 98 % line goes: 4900 is within the cap, so the cap line goes too.
    ASSERT_TRUE(goToItem("300000002"));
    // The line is deleted straight from the table, so summaft is called before the prescription is
    // saved again.
    forgtet->deleteRecord();
    summaft(*edit);
    ASSERT_TRUE(specialLinesAtSave(*edit));
    EXPECT_EQ(lineItems(), (std::vector<std::string>{"300000001"}));
    EXPECT_EQ(head("sterit"), m("4900"));

    // 4900 + 600.50 = 5500.50, so the new cap line must carry 500.50 and not the earlier 2300. It
    // comes after the added line, and the patient is back at exactly 5000.
    addComputedLine("300000003", " 98", "600.50", "0");
    summaft(*edit);
    ASSERT_TRUE(specialLinesAtSave(*edit));
    EXPECT_EQ(lineItems(), (std::vector<std::string>{"300000001", "300000003",
                                                     std::string(domain::kCapCorrectionItem)}));
    ASSERT_TRUE(goToItem(domain::kCapCorrectionItem));
    EXPECT_EQ(line("tbft"), m("500.50"));
    EXPECT_EQ(head("sterit"), m("5000"));
}

TEST_F(SpecialLines, CorrectionCapLineTakesTheFirstLineCorrectionCode) {
    addBothFundItems();
    setHeader("korr", true);
    setDate("kdat", 2012, 3, 1);
    addCopayLines({"4900", "2400", "100"});
    // The first line is given no code here, the second gets K6 and the third K5, so the expected
    // K6 is the first code found in line order, not the lowest. The sum 7400 leaves 2400 for the
    // cap line.
    goToItem("300000002");
    forgtet->replace("korr", std::string("K6"));
    goToItem("300000003");
    forgtet->replace("korr", std::string("K5"));
    ASSERT_TRUE(specialLinesAtSave(*edit));
    ASSERT_TRUE(goToItem(domain::kCapCorrectionItem));
    EXPECT_EQ(forgtet->trimmed("korr"), "K6");
    EXPECT_EQ(line("tbft"), m("2400"));
}

TEST_F(SpecialLines, MissingFundItemsAreErrorsThatUndoTheEdit) {
    // A prescription saved earlier with its cap line, committed.
    addFundItem(domain::kCapCorrectionItem, "0", 98, 5);
    // Only the cap item is in the list, which is enough for this first save: 7300 is capped at
    // 5000. The commit makes that state the one to which both rollbacks below return.
    setDate("kdat", 2012, 3, 1);
    addCopayLines({"7300"});
    ASSERT_TRUE(specialLinesAtSave(*edit));
    session.commit();

    // Modified into a title 5 prescription of the fee period, without the fee item.
    session.begin();
    setHeader("jog", Decimal(5, 0));
    setDate("kdat", 2008, 1, 1);
    // Title 5 with a 2008 date calls for a fee line, and without the fee item the step reports the
    // error and returns false. Undoing the edit is left to the caller.
    EXPECT_FALSE(specialLinesAtSave(*edit));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0],
              (ShownMessage{"error", "Hiányzik az OEP törzsből a VÉNYDIJ!", "Hiba"}));
    session.rollback();
    // The 2008 date is before the cap period, yet after the rollback the cap line and the sum of
    // 5000 are there again.
    EXPECT_EQ(lineItems(),
              (std::vector<std::string>{"300000001", std::string(domain::kCapCorrectionItem)}));
    EXPECT_EQ(head("sterit"), m("5000"));

    // The cap item missing.
    session.begin();
    ASSERT_TRUE(goToItem(domain::kCapCorrectionItem));
    // The list holds a single item, so its first record is the cap item. The header is back at the
    // 2012 date, where the sum of 7300 still needs a cap line.
    micikkek->goTop();
    micikkek->deleteRecord();
    EXPECT_FALSE(specialLinesAtSave(*edit));
    // Messages are collected over the whole test, so this error is the second entry.
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1],
              (ShownMessage{"error",
                            "Hiányzik az OEP törzsből az\n"
                            "5.000 Ft maximált térítési díj miatti korrekciós tétel!\n"
                            "TTT = 310196026",
                            "Hiba"}));
    // The line of the earlier save must survive this failed attempt as well.
    session.rollback();
    EXPECT_EQ(lineItems(),
              (std::vector<std::string>{"300000001", std::string(domain::kCapCorrectionItem)}));
}

} // namespace
} // namespace wz::prescriptions::test
