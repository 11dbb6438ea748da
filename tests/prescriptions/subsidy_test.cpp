// The line computation, the totals, eligibility and the repair value limit.
#include "prescriptions/subsidy.h"

#include "rx_fixture.h"

namespace wz::prescriptions::test {
namespace {

using wz::test::ShownMessage;

// Drives the subsidy code the way an editor would: a test stores items, sets header fields, adds a
// line and calls tbszamol, which works on the line that is current at that moment. summaft then
// totals the lines of the current prescription into the header, and recomputeAll does both for
// every line after a header change. Results are read back from the tables with line() and head(),
// and from edit->working(), which carries the repair price, support base and permit amount between
// the calls. Warnings land in messages.shown, so a test can also demand silence.
class Subsidy : public RxFixture {};

// An item with every title allowed unless a case takes one away.
domain::Item standardItem() {
    domain::Item it = rxItem();
    it.cikk = "300000001";
    // All five amounts differ, so a result shows which one was picked: 8000 is the base support,
    // 8500 and 9500 belong to titles 6 and 5, 9000 is tbar and 10000 the full price.
    it.far = ft("10000");
    it.tbar = ft("9000");
    it.tbft = ft("8000");
    it.r100ft = ft("9500");
    it.r90ft = ft("8500");
    // Titles 2, 3, 4, 5 and 6 need rhon, rkgy, ruba, r100 and r90 in that order. Title 7 needs
    // rkgy and r90 together, title 8 needs rkgy and r100.
    it.rhon = it.rkgy = it.ruba = it.r100 = it.r90 = true;
    return it;
}

// Fields down to permitAmount are inputs, the rest are expected results. tbft, kvaft and etbft are
// per unit, while terit is for the whole line.
struct TitleCase {
    const char* name;
    int jog;
    // Changes the item before it is stored. A plain function pointer, so a lambda used here can't
    // capture anything.
    void (*adjust)(domain::Item&);
    store::Date bdat;
    bool hr100;
    // Any non-zero value in the rows counts as a rental: titles 5 and 6 then stay at the base 8000
    // instead of rising to 9500 or 8500.
    int kolcsho;
    const char* permitAmount; // nullptr: no individual permit
    const char* tbft;
    // Mostly tbft minus etbft, as in 10000 - 8000 = 2000, and negative under title 8: 9000 - 9500
    // = -500. The exceptions are the title 7 rental, measured from the base (9000 - 8000 = 1000),
    // and title 9 with hr100, where it is the whole 10000.
    const char* kvaft;
    const char* etbft;
    const char* terit; // quantity 2
};

// Used by the rows that need no change, because the test calls adjust without checking for null.
void keep(domain::Item&) {}

// With quantity 2 the line is worth 20000, and terit is what the support leaves of it: t6_allowed
// gives 20000 - 2 * 8500 = 3000. Title 4 supports the smaller of far and tbar, hence one row with
// far at 8500 and one with tbar at 9000. Where the title is not allowed, tbft and kvaft drop to 0
// and terit is the full 20000, but etbft stays 8000. The two dates of title 3 sit on either side
// of the change from full price to tbar, and an empty date falls on the early side.
const TitleCase kTitleCases[] = {
    {"t1_plain", 1, keep, {}, false, 0, nullptr, "8000", "0", "8000", "4000"},
    {"t1_permit", 1, keep, {}, false, 0, "7000", "7000", "0", "8000", "6000"},
    {"t2_allowed", 2, keep, {}, false, 0, nullptr, "10000", "2000", "8000", "0"},
    {"t2_not_allowed",
     2,
     [](domain::Item& i) { i.rhon = false; },
     {},
     false,
     0,
     nullptr,
     "0",
     "0",
     "8000",
     "20000"},
    {"t3_before_july_2006", 3, keep, store::Date(2006, 6, 30), false, 0, nullptr, "10000", "2000",
     "8000", "0"},
    {"t3_from_july_2006", 3, keep, store::Date(2006, 7, 1), false, 0, nullptr, "9000", "1000",
     "8000", "2000"},
    {"t3_empty_bdat_is_early", 3, keep, {}, false, 0, nullptr, "10000", "2000", "8000", "0"},
    {"t3_not_allowed", 3, [](domain::Item& i) { i.rkgy = false; }, store::Date(2024, 1, 1), false,
     0, nullptr, "0", "0", "8000", "20000"},
    {"t4_far_below_tbar",
     4,
     [](domain::Item& i) { i.far = ft("8500"); },
     {},
     false,
     0,
     nullptr,
     "8500",
     "0",
     "8000",
     "0"},
    {"t4_tbar_below_far", 4, keep, {}, false, 0, nullptr, "9000", "0", "8000", "2000"},
    {"t4_not_allowed",
     4,
     [](domain::Item& i) { i.ruba = false; },
     {},
     false,
     0,
     nullptr,
     "0",
     "0",
     "8000",
     "20000"},
    {"t5_allowed", 5, keep, {}, false, 0, nullptr, "9500", "0", "8000", "1000"},
    {"t5_rental_keeps_base", 5, keep, {}, false, 6, nullptr, "8000", "0", "8000", "4000"},
    {"t5_not_allowed",
     5,
     [](domain::Item& i) { i.r100 = false; },
     {},
     false,
     0,
     nullptr,
     "0",
     "0",
     "8000",
     "20000"},
    {"t6_allowed", 6, keep, {}, false, 0, nullptr, "8500", "0", "8000", "3000"},
    {"t6_rental_keeps_base", 6, keep, {}, false, 3, nullptr, "8000", "0", "8000", "4000"},
    {"t6_not_allowed",
     6,
     [](domain::Item& i) { i.r90 = false; },
     {},
     false,
     0,
     nullptr,
     "0",
     "0",
     "8000",
     "20000"},
    {"t7_allowed", 7, keep, {}, false, 0, nullptr, "9000", "500", "8500", "2000"},
    {"t7_rental", 7, keep, {}, false, 2, nullptr, "9000", "1000", "8500", "2000"},
    {"t7_needs_both_flags",
     7,
     [](domain::Item& i) { i.r90 = false; },
     {},
     false,
     0,
     nullptr,
     "0",
     "0",
     "8000",
     "20000"},
    {"t8_allowed", 8, keep, {}, false, 0, nullptr, "9000", "-500", "9500", "2000"},
    {"t8_needs_both_flags",
     8,
     [](domain::Item& i) { i.rkgy = false; },
     {},
     false,
     0,
     nullptr,
     "0",
     "0",
     "8000",
     "20000"},
    {"t9_hr100", 9, keep, {}, true, 0, nullptr, "10000", "10000", "8000", "0"},
    {"t9_plain", 9, keep, {}, false, 0, nullptr, "10000", "2000", "8000", "0"},
};

class TitleRows : public Subsidy, public ::testing::WithParamInterface<TitleCase> {};

// Computes one line of quantity 2 per row. Each row gets a new fixture object, so no header value
// or item carries over from the row before.
TEST_P(TitleRows, LineValues) {
    const TitleCase& c = GetParam();
    domain::Item it = standardItem();
    // Has to run before addItem, since the computation reads the stored item and not this local
    // one.
    c.adjust(it);
    addItem(it);
    setHeader("jog", Decimal(c.jog, 0));
    setHeader("bdat", c.bdat);
    setHeader("hr100", c.hr100);
    setHeader("kolcsho", Decimal(c.kolcsho, 0));
    // A permit takes two settings: its number in the header and its amount in the working state.
    // In t1_permit the 7000 replaces the 8000 base as tbft, while etbft remains 8000.
    if (c.permitAmount) {
        setHeader("egyengszam", std::string("ENG123"));
        edit->working().amount = m(c.permitAmount);
    }
    addLine(it.cikk, "2");
    // Starts every row from the same etbft. Titles 7 and 8 must move it to 8500 and 9500, the
    // other rows must end at 8000.
    forgtet->replace("etbft", m("8000"));

    tbszamol(*edit);

    // Compared with the adjusted item, so t4_far_below_tbar expects 8500 here and not 10000.
    EXPECT_EQ(line("far"), it.far.toDecimal());
    EXPECT_EQ(line("tbar"), it.tbar.toDecimal());
    EXPECT_EQ(line("tbft"), m(c.tbft));
    EXPECT_EQ(line("kvaft"), m(c.kvaft));
    EXPECT_EQ(line("etbft"), m(c.etbft));
    EXPECT_EQ(line("ertek"), m("2") * it.far.toDecimal());
    EXPECT_EQ(line("tbtam"), m("2") * m(c.tbft));
    EXPECT_EQ(line("terit"), m(c.terit));
    // Holds for the refused titles too: tbszamol takes the support away without a word, and the
    // warning is left to jogvizs.
    EXPECT_TRUE(messages.shown.empty());
}

// The row names become test names, so they must be unique and hold just letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(AllTitles, TitleRows, ::testing::ValuesIn(kTitleCases),
                         [](const auto& p) { return std::string(p.param.name); });

// An unknown code is no reason to stop: one warning names it, and the line is then computed with a
// price of zero.
TEST_F(Subsidy, MissingItemWarnsAndComputesFromZero) {
    addLine("123456789", "2");
    // A leftover price that must be overwritten. If it survived, ertek would be 2 * 500 = 1000.
    forgtet->replace("far", m("500"));
    tbszamol(*edit);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0],
              (ShownMessage{"warning", "Nincs ilyen cikk!", "Hiba! Cikk=123456789"}));
    EXPECT_EQ(line("far"), m("0"));
    EXPECT_EQ(line("ertek"), m("0"));
    EXPECT_EQ(line("terit"), m("0"));
}

// 0.5 * 0.35 is exactly 0.175, which rounds up to 0.18. In binary floating point 0.35 is stored
// slightly low, and the same product would round to 0.17.
TEST_F(Subsidy, AmountsAreExactAndRoundedHalfAwayFromZero) {
    domain::Item it = rxItem();
    it.cikk = "300000002";
    it.far = ft("0.35");
    it.tbft = ft("0.10");
    addItem(it);
    addLine(it.cikk, "0.5");
    tbszamol(*edit);
    EXPECT_EQ(line("ertek"), m("0.18")); // 0.175
    EXPECT_EQ(line("tbtam"), m("0.05")); // 0.05
    // The difference of the two rounded amounts, 0.18 - 0.05.
    EXPECT_EQ(line("terit"), m("0.13"));

    // The same line as a correction: -0.175 must become -0.18, so rounding moves away from zero on
    // both sides and a correction cancels its original exactly.
    setHeader("korr", true);
    forgtet->replace("menny", m("-0.5"));
    tbszamol(*edit);
    EXPECT_EQ(line("ertek"), m("-0.18"));
}

// 0.10 + 0.20 is the classic sum that binary floating point misses by a tiny amount; the decimal
// totals must give 0.30 exactly.
TEST_F(Subsidy, TotalsAddTenthsWithoutDrift) {
    domain::Item a = rxItem();
    a.cikk = "300000003";
    a.far = ft("0.10");
    domain::Item b = rxItem();
    b.cikk = "300000004";
    b.far = ft("0.20");
    addItem(a);
    addItem(b);
    addLine(a.cikk, "1");
    // Each line is computed while it is the current one, before the next is added.
    tbszamol(*edit);
    addLine(b.cikk, "1");
    tbszamol(*edit);
    summaft(*edit);
    EXPECT_EQ(head("sertek"), m("0.30"));
    EXPECT_EQ(head("sterit"), m("0.30"));
    EXPECT_EQ(head("stbtam"), m("0"));
}

// The repair material line: the typed repair price is in far/tbar, the picked support in etbft.
struct RepairCase {
    const char* name;
    // Zero is a valid quantity here and has its own row.
    const char* menny;
    const char* price;
    // Three characters holding a right-aligned percentage, or letters. A code that isn't a number
    // yields no support.
    std::string tbsz;
    const char* etbft;
    const char* tbft;
    // Expected repairBaseSupport: quantity times etbft, or etbft alone when the quantity is zero.
    const char* base;
};

// The support is the coded percentage of the price, capped at 60 % of the base. First row: 90 % of
// 20000 is 18000, the cap is 0.6 * 25000 = 15000, so 15000 wins. Second row: 50 % gives 10000,
// under the same cap. Third row: the base is 2 * 12000 = 24000, so the cap is 14400 and again
// beats 18000. With quantity zero the price is zero too, and so is the support.
const RepairCase kRepairCases[] = {
    {"capped_to_60_percent", "1", "20000", " 90", "25000", "15000", "25000"},
    {"below_the_cap", "1", "20000", " 50", "25000", "10000", "25000"},
    {"base_counts_quantity", "2", "20000", " 90", "12000", "14400", "24000"},
    {"quantity_zero_base_is_etbft", "0", "0", " 90", "25000", "0", "25000"},
    {"not_a_number_code_gives_nothing", "1", "20000", "FIX", "25000", "0", "25000"},
};

class RepairMaterial : public Subsidy, public ::testing::WithParamInterface<RepairCase> {};

// Also checks what the computation leaves in the working state, since the base and the reference
// price are needed after this line is done.
TEST_P(RepairMaterial, SupportAndCap) {
    const RepairCase& c = GetParam();
    domain::Item it = rxItem();
    it.cikk = "300000010";
    it.far = ft("99999"); // the master price must not be used on the material line
    addItem(it);
    setHeader("javitas", std::string("J"));
    addLine(it.cikk, c.menny);
    // The price is typed into the line after it is added, and must come out of tbszamol unchanged
    // even though the master holds 99999.
    forgtet->replace("far", m(c.price));
    forgtet->replace("tbar", m(c.price));
    forgtet->replace("tbsz", c.tbsz);
    forgtet->replace("etbft", m(c.etbft));
    // Reappears as repairRefPrice, the price that artam_vizs measures the whole repair against.
    forgtet->replace("etbar", m("14000"));
    tbszamol(*edit);
    EXPECT_EQ(line("far"), m(c.price));
    EXPECT_EQ(line("tbft"), m(c.tbft));
    EXPECT_EQ(line("kvaft"), m("0"));
    EXPECT_EQ(line("ertek"), m(c.menny) * m(c.price));
    EXPECT_EQ(line("tbtam"), m(c.menny) * m(c.tbft));
    EXPECT_EQ(edit->working().repairBaseSupport, m(c.base));
    EXPECT_EQ(edit->working().repairRefPrice, m("14000"));
}

INSTANTIATE_TEST_SUITE_P(Repair, RepairMaterial, ::testing::ValuesIn(kRepairCases),
                         [](const auto& p) { return std::string(p.param.name); });

// The labour line has no typed price: 4000 comes from the master, 90 % of it is 3600, and 400 is
// left to pay.
TEST_F(Subsidy, RepairLabourLineTakesMasterPriceWithoutCap) {
    domain::Item fee = rxItem();
    fee.cikk = "300000011";
    fee.far = ft("4000");
    fee.tbar = ft("4000");
    addItem(fee);
    setHeader("javitas", std::string("K"));
    // A cap from this base would be 60, so a tbft of 3600 shows that none was applied.
    edit->working().repairBaseSupport = m("100"); // the cap is for the material line only
    addLine(fee.cikk, "1", "D");
    forgtet->replace("tbsz", std::string(" 90"));
    tbszamol(*edit);
    EXPECT_EQ(line("far"), m("4000"));
    EXPECT_EQ(line("tbft"), m("3600"));
    EXPECT_EQ(line("terit"), m("400"));
}

// This special item has no price, just a support amount entered by hand. tbszamol must not replace
// that amount with one derived from the title, and terit becomes 0 - 2300 = -2300.
TEST_F(Subsidy, CapCorrectionLineKeepsItsValues) {
    addItem(standardItem());
    // Titles 5 and 6 are included because they normally pick their own support amount. Each round
    // appends a fresh line, so nothing is left over from the previous title.
    for (int jog : {1, 5, 6}) {
        setHeader("jog", Decimal(jog, 0));
        edit->appendLine();
        forgtet->replace("cikk", std::string(domain::kCapCorrectionItem));
        forgtet->replace("menny", m("1"));
        forgtet->replace("tbft", m("2300"));
        forgtet->replace("etbft", m("2300"));
        tbszamol(*edit);
        EXPECT_EQ(line("far"), m("0"));
        EXPECT_EQ(line("tbft"), m("2300")) << "title " << jog;
        EXPECT_EQ(line("tbtam"), m("2300"));
        EXPECT_EQ(line("terit"), m("-2300"));
    }
}

// The same code exists in both tables with different prices, so far tells which one was read: 9000
// from the archive, 10000 from the current master.
TEST_F(Subsidy, ArchivedItemMasterPricesTheLine) {
    addItem(standardItem());
    const std::string archived = dir.file("CIKK_2024_05.dbf");
    core::createTable(core::tableDefn("cikkek"), archived);
    auto& old = session.open(archived, store::openOptions("cik_arch", "cikk"));
    domain::Item it = standardItem();
    it.far = ft("9000");
    it.tbft = ft("7000");
    addItemTo(old, it);
    // From here on lookups go to the archive. The line is added afterwards and is priced from it:
    // 9000 - 7000 = 2000.
    edit->setItems(old);
    addLine(it.cikk, "1");
    tbszamol(*edit);
    EXPECT_EQ(line("far"), m("9000"));
    EXPECT_EQ(line("terit"), m("2000"));
}

TEST_F(Subsidy, OldLayoutWithoutNewerFieldsReadsThemAsZero) {
    // An archived master from before the title 5 support and the custom-made flag existed.
    std::vector<store::FieldSpec> fields;
    // Takes the current layout and drops three fields, so the table differs from today's in
    // nothing else, and the tags are reused as they are.
    for (const auto& f : core::tableDefn("cikkek").fields)
        if (f.name != "r100ft" && f.name != "egyedi" && f.name != "ufd")
            fields.push_back({f.name, f.type, f.length, f.decimals});
    const std::string path = dir.file("CIKK_2008_01.dbf");
    store::Session::createTable(path, fields, core::tableDefn("cikkek").tags);
    auto& old = session.open(path, store::openOptions("cik_old", "cikk"));
    old.appendBlank();
    old.replace("cikk", std::string("300000001"));
    old.replace("far", m("10000"));
    old.replace("tbft", m("8000"));
    // Title 5 is allowed, so the computation gets as far as asking for r100ft, which this table
    // lacks.
    old.replace("r100", true);
    edit->setItems(old);
    setHeader("jog", Decimal(5, 0));
    addLine("300000001", "1");
    tbszamol(*edit);
    EXPECT_EQ(line("far"), m("10000"));
    // The missing amount reads as zero and is used as such; there is no fallback to the base of
    // 8000.
    EXPECT_EQ(line("tbft"), m("0"));
    EXPECT_TRUE(messages.shown.empty());
}

// --- summaft ------------------------------------------------------------------------------------

TEST_F(Subsidy, SummaftTotalsCopayAndFirstLine) {
    // The last two arguments are the line's value and support. The totals are 5000 + 1000 + 3000 =
    // 9000 and 100 + 900 + 600 = 1600, leaving 7400.
    addComputedLine("300000001", " 98", "5000", "100");
    const uint32_t first = forgtet->recno();
    addComputedLine("300000002", " 90", "1000", "900");
    addComputedLine("300000003", "098", "3000", "600");
    summaft(*edit);
    EXPECT_EQ(head("sertek"), m("9000"));
    EXPECT_EQ(head("stbtam"), m("1600"));
    EXPECT_EQ(head("sterit"), m("7400"));
    // Adds up what is left to pay on the 98 % lines alone: 4900 + 2400 = 7300. The codes " 98" and
    // "098" both count, so the number is compared and not the text.
    EXPECT_EQ(edit->working().copay98, m("7300"));
    // summaft walks the lines and finishes on the first one; callers can rely on that position.
    EXPECT_EQ(forgtet->recno(), first);
    // Several lines: each line's prescribed quantity is its own quantity.
    for (uint32_t r : edit->lineRecnos()) {
        forgtet->goTo(r);
        EXPECT_EQ(line("fmenny"), m("1"));
    }
}

// Both prescriptions carry the same item, so only the prescription number can keep their lines
// apart.
TEST_F(Subsidy, SummaftOnlyCountsThisPrescription) {
    addComputedLine("300000001", " 90", "1000", "900");
    newHeader("     2");
    addComputedLine("300000001", " 90", "50", "0");
    summaft(*edit);
    EXPECT_EQ(head("sertek"), m("50"));
    // Moves back to the first header. The check after it makes sure that the second summaft really
    // runs for the other prescription.
    forg->goTop();
    ASSERT_EQ(forg->text("sorszam"), "     1");
    summaft(*edit);
    EXPECT_EQ(head("sertek"), m("1000"));
}

// fttt is the prescribed code in the header and fcikk its counterpart on the line.
struct SingleLineCase {
    const char* name;
    std::string fttt;
    std::string fcikk;
    std::string expectedFcikk;
};

// Codes that begin with 3 or 4 are copied to the line, the one that begins with 1 is not, and a
// value already on the line is never overwritten.
const SingleLineCase kSingleLineCases[] = {
    {"aid_code_copied", "310000001", "", "310000001"},
    {"dressing_code_copied", "410000001", "", "410000001"},
    {"other_code_not_copied", "110000001", "", ""},
    {"existing_fcikk_kept", "310000001", "300000009", "300000009"},
};

class SingleLine : public Subsidy, public ::testing::WithParamInterface<SingleLineCase> {};

// With a single line the prescribed quantity comes from the header, here 3. With several lines
// each one uses its own quantity instead.
TEST_P(SingleLine, PrescribedItemAndQuantity) {
    const auto& c = GetParam();
    setHeader("fttt", c.fttt);
    setHeader("fmenny", m("3"));
    addComputedLine("300000001", " 90", "1000", "900");
    forgtet->replace("fcikk", c.fcikk);
    summaft(*edit);
    EXPECT_EQ(forgtet->trimmed("fcikk"), c.expectedFcikk);
    EXPECT_EQ(line("fmenny"), m("3"));
}

INSTANTIATE_TEST_SUITE_P(Summaft, SingleLine, ::testing::ValuesIn(kSingleLineCases),
                         [](const auto& p) { return std::string(p.param.name); });

// The labour line has to follow the material line: summaft copies the support code and serial
// number over and recomputes the support. 50 % of 4000 is 2000, and with the material's 10000 the
// total is 12000.
TEST_F(Subsidy, SummaftHarmonisesTheRepairLabourLine) {
    domain::Item fee = rxItem();
    fee.cikk = "300000011";
    fee.far = ft("4000");
    fee.tbar = ft("4000");
    addItem(fee);
    setHeader("javitas", std::string("J"));
    addComputedLine("300000010", " 50", "20000", "10000");
    forgtet->replace("gyartszam", std::string("SN-1"));
    forgtet->replace("etbft", m("25000"));
    forgtet->replace("etbar", m("14000"));
    addLine(fee.cikk, "1", "D");
    forgtet->replace("tbsz", std::string(" 90"));
    tbszamol(*edit);
    // Confirms the starting point, 90 % of 4000, so that the later 2000 can only come from
    // summaft.
    ASSERT_EQ(line("tbft"), m("3600"));

    summaft(*edit);
    // summaft stops on the material line, so one step forward reaches the labour line.
    forgtet->skip(1);
    EXPECT_EQ(forgtet->trimmed("cikk"), fee.cikk);
    EXPECT_EQ(forgtet->text("tbsz"), " 50");
    EXPECT_EQ(forgtet->trimmed("gyartszam"), "SN-1");
    EXPECT_EQ(line("tbft"), m("2000"));
    EXPECT_EQ(head("stbtam"), m("12000"));
    // All three working values come from the material line: its etbar, its etbft for quantity 1,
    // and its support code.
    EXPECT_EQ(edit->working().repairRefPrice, m("14000"));
    EXPECT_EQ(edit->working().repairBaseSupport, m("25000"));
    EXPECT_EQ(edit->working().repairSupportCode, " 50");
}

TEST_F(Subsidy, RecomputeAllAfterTheTitleChanges) {
    domain::Item a = standardItem();
    domain::Item b = standardItem();
    b.cikk = "300000002";
    b.rkgy = false;
    addItem(a);
    addItem(b);
    addLine(a.cikk, "1");
    addLine(b.cikk, "2");
    // Both items are allowed at first: 8000 + 2 * 8000 = 24000.
    recomputeAll(*edit);
    EXPECT_EQ(head("stbtam"), m("24000"));
    setHeader("jog", Decimal(3, 0));
    // Title 3 depends on the date as well. Without one the first item would count as early and get
    // 10000 instead of 9000.
    setDate("bdat", 2024, 1, 1);
    recomputeAll(*edit);
    EXPECT_EQ(head("stbtam"), m("9000")); // the second item is not allowed under title 3
    // The lines are worth 10000 + 20000 = 30000 together, less the 9000.
    EXPECT_EQ(head("sterit"), m("21000"));
    EXPECT_EQ(forgtet->trimmed("cikk"), a.cikk); // back on the first line
}

// 60 % of quantity times etbft: 3 * 1000.03 = 3000.09, and 0.6 of that is 1800.054. With quantity
// zero the result is zero, unlike the repair base, which falls back to etbft.
TEST_F(Subsidy, MaxClaimableSupportOfARepairMaterialLine) {
    addLine("300000010", "3");
    forgtet->replace("etbft", m("1000.03"));
    EXPECT_EQ(maxClaimableSupport(*edit), m("1800.05")); // 1800,054
    forgtet->replace("menny", m("0"));
    EXPECT_EQ(maxClaimableSupport(*edit), m("0"));
}

// --- jogvizs ------------------------------------------------------------------------------------

struct EligibilityCase {
    int jog;
    // Clears a single flag, so the refused item differs from the allowed one in nothing else but
    // its code.
    void (*take)(domain::Item&);
    const char* message;
};

// Title 7 appears twice because losing either of its two flags must be enough for a refusal.
const EligibilityCase kEligibilityCases[] = {
    {2, [](domain::Item& i) { i.rhon = false; }, "A cikk nem adható honvédelem jogcímre!"},
    {3, [](domain::Item& i) { i.rkgy = false; }, "A cikk nem adható közgyógy jogcímre!"},
    {4, [](domain::Item& i) { i.ruba = false; }, "A cikk nem adható üzemi baleset jogcímre!"},
    {5, [](domain::Item& i) { i.r100 = false; }, "A cikk nem adható EÜ kiemelt jogcímre!"},
    {6, [](domain::Item& i) { i.r90 = false; }, "A cikk nem adható EÜ emelt jogcímre!"},
    {7, [](domain::Item& i) { i.rkgy = false; }, "A cikk nem adható Közgyógy + EÜ emelt jogcímre!"},
    {7, [](domain::Item& i) { i.r90 = false; }, "A cikk nem adható Közgyógy + EÜ emelt jogcímre!"},
    {8, [](domain::Item& i) { i.r100 = false; },
     "A cikk nem adható Közgyógy + EÜ kiemelt jogcímre!"},
};

class Eligibility : public Subsidy, public ::testing::WithParamInterface<EligibilityCase> {};

// Uses both forms of jogvizs: with a code it checks that item and needs no line, without one it
// checks the item on the current line.
TEST_P(Eligibility, RefusedWithItsReasonAllowedWithTheFlag) {
    const auto& c = GetParam();
    domain::Item allowed = standardItem();
    domain::Item refused = standardItem();
    refused.cikk = "300000099";
    c.take(refused);
    addItem(allowed);
    addItem(refused);
    setHeader("jog", Decimal(c.jog, 0));
    EXPECT_TRUE(jogvizs(*edit, allowed.cikk));
    EXPECT_TRUE(messages.shown.empty());
    addLine(refused.cikk, "1");
    EXPECT_FALSE(jogvizs(*edit));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0], (ShownMessage{"warning", c.message, ""}));
}

INSTANTIATE_TEST_SUITE_P(Titles, Eligibility, ::testing::ValuesIn(kEligibilityCases));

// These two titles ask for no flag, so an item straight from rxItem passes. A code that isn't in
// the master still fails, and with the same warning that tbszamol gives.
TEST_F(Subsidy, JogvizsTitlesOneAndNineTakeAnyItemButNotAMissingOne) {
    domain::Item bare = rxItem();
    bare.cikk = "300000005";
    addItem(bare);
    for (int jog : {1, 9}) {
        setHeader("jog", Decimal(jog, 0));
        EXPECT_TRUE(jogvizs(*edit, bare.cikk)) << jog;
    }
    EXPECT_FALSE(jogvizs(*edit, "300000777"));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0],
              (ShownMessage{"warning", "Nincs ilyen cikk!", "Hiba! Cikk=300000777"}));
}

// --- artam_vizs ---------------------------------------------------------------------------------

TEST_F(Subsidy, RepairLimitIs130PercentOfReferencePrice) {
    // The limit is 1.3 * 14000 = 18200 and is itself still allowed. A negative total of the same
    // size passes as well.
    edit->working().repairRefPrice = m("14000");
    setHeader("sertek", m("18200"));
    EXPECT_TRUE(artam_vizs(*edit));
    setHeader("sertek", m("-18200"));
    EXPECT_TRUE(artam_vizs(*edit));
    EXPECT_TRUE(messages.shown.empty());

    // One hundredth over the limit is enough. The warning shows the limit, not the total that
    // broke it.
    setHeader("sertek", m("18200.01"));
    EXPECT_FALSE(artam_vizs(*edit));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0], (ShownMessage{"warning",
                                               "A javítás értéke (anyag+óradíj) több,\n"
                                               "mint a termék hivatalos árának 130 %-a!\n"
                                               "   18200,00",
                                               "Hiba"}));
}

} // namespace
} // namespace wz::prescriptions::test
