// Item records compared byte for byte with records written out by hand from the layout.
#include "settlement/item_records.h"
#include "support/settlement_fields.h"

#include <gtest/gtest.h>

namespace wz::settlement {
namespace {

using wz::test::recordField;
using wz::test::recordFields;

using store::Decimal;

// Feeds prescriptions to the record builder and compares its lines with text put together by hand.
// The base prescription, item and settings are valid, and each test changes just what it examines.
// One run of the builder turns a prescription into records, adds the support amounts to a Summary
// and gathers service fees, which become one extra record at the end. Amounts are in hundredths,
// so 40000 stands for 400.00. Expected lines are spelled out or patched at fixed offsets, so a
// change of any field width breaks many tests at once.
Decimal d2(int64_t hundredths) {
    return Decimal(hundredths, 2);
}

// Several values are shorter than their fields on purpose, to show the padding: pecset is written
// as 0123456, szjdat as 03 and swazon as 012, while bno gets its zero at the end and becomes
// M1700.
Prescription basePrescription() {
    Prescription p;
    p.sorszam = "     1";
    p.forghely = "0001";
    p.antsz = "ABC123456";
    p.orvos = "123456789012345678";
    p.taj = "123456788";
    p.pecset = "123456";
    p.szpecs = "12345";
    p.fdat = core::Date(2025, 1, 5);
    p.bdat = core::Date(2025, 1, 6);
    p.kdat = core::Date(2025, 1, 7);
    p.szuldat = core::Date(1950, 1, 1);
    p.jog = 1;
    p.bno = "M170";
    p.hely = "I";
    p.szjdat = "3";
    p.swazon = "12";
    p.vcikdat = "1";
    return p;
}

// Amounts are unit prices in hundredths; the record holds them multiplied by the quantity. `afa`
// and `tbsz` are three characters wide and right-aligned, so their leading blanks belong to the
// value.
Item item(const char* cikk, int64_t menny, int64_t far, int64_t tbar, int64_t tbft,
          const char* afa = "  5", const char* tbsz = " 50") {
    Item it;
    it.cikk = cikk;
    it.tbsz = tbsz;
    it.afa = afa;
    it.tip = "A";
    it.menny = d2(menny);
    it.far = d2(far);
    it.tbar = d2(tbar);
    it.tbft = d2(tbft);
    // The prescribed quantity equals the dispensed one unless a test changes it.
    it.fmenny = d2(menny);
    return it;
}

// A January 2025 period. Its last day becomes the fourth date of the item records.
RunSettings settings() {
    RunSettings s;
    s.datum1 = core::Date(2025, 1, 1);
    s.datum2 = core::Date(2025, 1, 31);
    s.tbkod = "123456";
    s.tbsorsz = 5;
    return s;
}

// The first item of basePrescription() with item(...312345678, 100, 100000, 80000, 40000),
// field by field in file order.
std::string firstRecord() {
    // Derived values: the patient pays 1000.00 - 400.00 = 600.00 in terit, taj is padded to 20
    // characters between the country 348 and the ending 01, and 30 marks the first item of a split
    // prescription.
    return std::string("20250105") + "20250106" + "20250107" + "20250131" // dates
           + "000" + "000" + "0"                                          // rental
           + "123456" + "0001"                                            // settler, place
           + "123456789012345678" + "ABC123456" + "0123456"               // code, antsz, stamp
           + "0000000000" + "312345678" + "312345678" + "0000000000000"   // naplo ttt fttt ean
           + "000000000000000000" + "000000000000000000"                  // munkalap gyartas
           + "00" + "8" + "050" + "0000000000" + "30" + "05"              // codes, split, VAT
           + "      1.000000" + "     1000.00" + "      800.00"           // menny far tbar
           + "      400.00" + "      600.00" + "        0.00"             // tbft terit kvaft
           + "348" + "00000000000123456788" + "01"                        // claimant
           + "19500101" + "0000000000000" + "M1700"                       // birth, kgy, bno
           + "000000000" + "000000000" + std::string(32, ' ')             // kortorzs kordolg
           + "12345" + "03" + "012" + "1" + "1" + "N" + "      1.000000"; // specialist .. fmenny
}

// Replaces text at a 1-based offset of the layout table.
std::string patch(std::string line, size_t offset, const std::string& text) {
    // Writes over as many characters as the text has, so the line keeps its length and later
    // offsets stay valid.
    line.replace(offset - 1, text.size(), text);
    return line;
}

// What one run leaves behind: `out` keeps the records for checks on single fields and overflows,
// `lines` their text with the fee record last. The code "00" is an organisation that is not exempt
// from VAT.
struct Built {
    Summary summary{"00"};
    PrescriptionRecords out;
    std::vector<std::string> lines;
    Filler feeTotal = 0;
};

// Use a fresh Built for each call: the summary and `lines` are added to, not reset, so a second
// run into the same one would mix both results.
void build(Built& b, const Prescription& p, RunSettings s = settings(),
           ItemRecordBuilder::MasterLookup master = {}) {
    ItemRecordBuilder builder(s, b.summary, std::move(master));
    b.out = builder.build(p);
    for (const auto& r : b.out.records) b.lines.push_back(r.line());
    b.feeTotal = builder.feeTotal();
    // The fee record is not among the built records. It is asked for after them, and only when a
    // fee was collected.
    if (builder.hasFee()) b.lines.push_back(builder.feeRecord().line());
}

TEST(ItemRecords, TwoOrdinaryItemsAreSplit30And31) {
    Prescription p = basePrescription();
    p.items = {item("312345678", 100, 100000, 80000, 40000),
               item("312345679", 200, 25050, 20000, 10000, " 27")};
    // An empty quantity, to show that the dispensed one is written in its place.
    p.items[1].fmenny = Decimal();
    Built b;
    build(b, p);
    ASSERT_EQ(b.lines.size(), 2u);
    EXPECT_EQ(b.lines[0], firstRecord());
    EXPECT_EQ(b.lines[0].size(), 382u);
    std::string second = patch(firstRecord(), 94, "312345679312345679");
    second = patch(second, 177, "3127");
    // Split code 31 for the second item, then VAT 27. The amounts below are for a quantity of 2: 2
    // * 250.50 = 501.00, of which 200.00 is support and 301.00 is left to the patient.
    second = patch(second, 181,
                   "      2.000000"
                   "      501.00"
                   "      400.00"
                   "      200.00"
                   "      301.00"
                   "        0.00");
    second = patch(second, 369, "      2.000000"); // prescribed quantity 0: the dispensed one
    EXPECT_EQ(b.lines[1], second);
    EXPECT_EQ(b.out.code, 0);
    // Support is summed by VAT rate. At 27 percent the net part of 200.00 is 200.00 / 1.27 =
    // 157.48.
    EXPECT_EQ(b.summary.value("stam5br"), 40000);
    EXPECT_EQ(b.summary.value("stam27br"), 20000);
    EXPECT_EQ(b.summary.value("stam27net"), 15748);
}

TEST(ItemRecords, OneItemWithFeeLineIsNotSplitAndAddsTheUnitPriceOnce) {
    Prescription p = basePrescription();
    p.jog = 5;
    // The quantity of 2 is there to show that it is not used: the fee total grows by the unit
    // price of 300.00, not by 600.00.
    Item fee = item("999999999", 200, 30000, 0, 0);
    fee.tbsz = "  0";
    p.items = {item("312345678", 100, 100000, 80000, 40000), fee};
    Built b;
    build(b, p);
    ASSERT_EQ(b.lines.size(), 2u);
    // The fee line writes no item record of its own, so one item is left and it gets 00 instead of
    // the split codes 30 and 31.
    EXPECT_EQ(recordField(b.lines[0], "magioszt"), "00");
    EXPECT_EQ(recordField(b.lines[0], "jogcimkod"), "002"); // legal title 5
    EXPECT_EQ(b.feeTotal, 30000);
    // All four dates are the last day of the period. The fee is entered as a quantity of -1 with
    // -300.00 in the support field, and the fields about the patient and the prescription are
    // zeros.
    const std::string feeRecord =
        std::string("20250131") + "20250131" + "20250131" + "20250131" + "000" + "000" + "0" +
        "123456" + "2000" + "950345600000051297" + "000000000" + "0000000" + "0000000000" +
        "000000000" + "000000000" + "0000000000000" + "000000000000000000" + "000000000000000000" +
        "61" + "0" + "000" + "0000000000" + "00" + "27" + "     -1.000000" + "        0.00" +
        "        0.00" + "     -300.00" + "        0.00" + "        0.00" + std::string(25, '0') +
        "00000000" + "0000000000000" + "00000" + "000000000" + "000000000" + std::string(32, ' ') +
        "00000" + "00" + "000" + "0" + "0" + "0" + "      0.000000";
    EXPECT_EQ(b.lines[1], feeRecord);
    // The fee lowers the support: -300.00 gross is -236.22 net at 27 percent.
    EXPECT_EQ(b.summary.fee.br, -30000);
    EXPECT_EQ(b.summary.fee.net, -23622);
    EXPECT_EQ(b.summary.gvenyar, 254);
}

TEST(ItemRecords, FeeRecordBeforeJuly2009LeavesTheLaterFieldsBlank) {
    Prescription p = basePrescription();
    p.jog = 5;
    p.fdat = p.bdat = p.kdat = core::Date(2008, 5, 5);
    p.items = {item("999999999", 100, 30000, 0, 0)};
    RunSettings s = settings();
    // The period has to move back with the prescription's dates, as the rate and the layout of the
    // fee record follow the time of the settlement.
    s.datum1 = core::Date(2008, 5, 1);
    s.datum2 = core::Date(2008, 5, 31);
    Built b;
    build(b, p, s);
    // The fee is the only item, so its record is the only line.
    ASSERT_EQ(b.lines.size(), 1u);
    EXPECT_EQ(recordField(b.lines[0], "afa"), "20");
    // From szpecs to fmenny the widths are 5+2+3+1+1+1+14 = 27, all blank here where the later
    // record has zeros.
    EXPECT_EQ(recordFields(b.lines[0], "szpecs", "fmenny"), std::string(27, ' '));
}

TEST(ItemRecords, RepairWritesJ0J1And30And20) {
    Prescription p = basePrescription();
    p.javitas = "J";
    p.items = {item("312345678", 100, 100000, 80000, 40000),
               item("312345679", 100, 50000, 50000, 50000, "TAM")};
    p.items[0].gyartszam = "AB12";
    // Type D makes the item labour, which gives J1 and split code 20 where the material gets J0
    // and 30.
    p.items[1].tip = "D";
    p.items[1].gyartszam = "AB12";
    Built b;
    build(b, p);
    ASSERT_EQ(b.lines.size(), 2u);
    EXPECT_EQ(recordField(b.lines[0], "gyartas"), std::string(14, ' ') + "AB12");
    EXPECT_EQ(recordField(b.lines[0], "forgkod"), "J0");
    EXPECT_EQ(recordField(b.lines[0], "magioszt"), "30");
    EXPECT_EQ(recordField(b.lines[1], "forgkod"), "J1");
    EXPECT_EQ(recordField(b.lines[1], "termekkod"), "8"); // labour
    // Split code 20 followed by VAT 00: "TAM" is no percentage, so the VAT field gets zeros.
    EXPECT_EQ(recordFields(b.lines[1], "magioszt", "afa"), "2000");
    EXPECT_EQ(b.summary.value("sjav5br"), 40000);
    // Support under "TAM" has a total of its own instead of joining one of the rates.
    EXPECT_EQ(b.summary.value("sjavtambr"), 50000);
}

TEST(ItemRecords, MaintenanceAndRepairItemTrafficCodes) {
    // Passed by reference; it counts the items that carry a correction code.
    int64_t korrdb = 0;
    Prescription p = basePrescription();
    Item material = item("312345678", 100, 0, 0, 0), labour = material;
    labour.tip = "D";
    // Without a repair mark on the prescription, material is ordinary traffic. The flag in the
    // next call makes labour a repair even so.
    EXPECT_EQ(forgkod(p, material, false, korrdb), "00");
    EXPECT_EQ(forgkod(p, labour, true, korrdb), "J1"); // repair item of the master
    p.javitas = "K";
    EXPECT_EQ(forgkod(p, material, false, korrdb), "R0");
    EXPECT_EQ(forgkod(p, labour, false, korrdb), "R1");
    // The repair mark K is still set, so the 42 below shows that a correction's own code goes
    // before the repair codes.
    p.korr = true;
    material.korr = "42";
    EXPECT_EQ(forgkod(p, material, false, korrdb), "42");
    // The four calls before the correction left the counter at 0.
    EXPECT_EQ(korrdb, 1);
}

TEST(ItemRecords, WithdrawalWritesOneZeroedRecordAndTakesTheSupportOff) {
    Prescription p = basePrescription();
    p.korr = true;
    p.items = {item("312345678", 100, 100000, 80000, 40000),
               item("312345679", 100, 100000, 80000, 30000),
               item("312345670", 100, 100000, 80000, 20000)};
    // Code 44 on all three items makes the whole prescription a withdrawal.
    for (auto& it : p.items) it.korr = "44";
    Built b;
    build(b, p);
    ASSERT_EQ(b.lines.size(), 1u);
    // The three items share one record. It keeps the dates, the settler and the prescription's
    // code, and everything else but the 44 is zeros or blanks.
    const std::string expected =
        std::string("20250105") + "20250106" + "20250107" + "20250131" + "000" + "000" + "0" +
        "123456" + "0000" + "123456789012345678" + "000000000" + "0000000" + "0000000000" +
        "000000000" + "000000000" + "0000000000000" + "000000000000000000" + "000000000000000000" +
        "44" + "0" + "000" + "0000000000" + "00" + "00" + "      0.000000" + "        0.00" +
        "        0.00" + "        0.00" + "        0.00" + "        0.00" + std::string(25, '0') +
        "00000000" + "0000000000000" + "00000" + "000000000" + "000000000" + std::string(32, ' ') +
        "00000" + "00" + "000" + "0" + "0" + "0" + "      0.000000";
    EXPECT_EQ(b.lines[0], expected);
    // Only the first item's 400.00 is taken off; the 300.00 and 200.00 of the others are not in
    // this total.
    EXPECT_EQ(b.summary.value("sktam5br"), -40000);
}

TEST(ItemRecords, ShortCodeAndSerialNumberPadding) {
    Prescription p = basePrescription();
    p.orvos = "1234567890123";
    p.javitas = "J";
    p.items = {item("312345678", 100, 100000, 80000, 40000)};
    p.items[0].gyartszam = "S123";
    Built b;
    build(b, p);
    ASSERT_EQ(b.lines.size(), 1u);
    // The two fields pad in opposite ways: the code gets zeros on the right up to 18, the serial
    // number blanks on the left.
    EXPECT_EQ(recordField(b.lines[0], "orvos"), "123456789012300000");
    EXPECT_EQ(recordField(b.lines[0], "gyartas"), "              S123");
}

TEST(ItemRecords, LegalTitleCodes) {
    // With title 1 the code comes from `tbsz`, with title 9 `hr100` decides between 008 and 007,
    // and the other titles have a fixed code. A filled `egyengtip` goes before all of these, as
    // the last two rows show.
    struct Case {
        int jog;
        const char* tbsz;
        bool hr100;
        const char* egyengtip;
        const char* code;
    } cases[] = {
        {1, " NT", false, "", "000"},    {1, "  0", false, "", "006"},
        {1, " 50", false, "", "050"},    {1, "FIX", false, "", "FIX"},
        {3, " 50", false, "", "001"},    {7, " 50", false, "", "011"},
        {8, " 50", false, "", "E01"},    {5, " 50", false, "", "002"},
        {6, " 50", false, "", "E85"},    {2, " 50", false, "", "004"},
        {4, " 50", false, "", "005"},    {9, " 50", true, "", "008"},
        {9, " 50", false, "", "007"},    {3, " 50", false, "E12", "E12"},
        {1, " NT", false, "K01", "K01"},
    };
    for (const auto& c : cases) {
        Prescription p = basePrescription();
        p.jog = c.jog;
        p.hr100 = c.hr100;
        p.egyengtip = c.egyengtip;
        EXPECT_EQ(jogcim(p, item("312345678", 100, 0, 0, 0, "  5", c.tbsz)), c.code)
            << c.jog << c.tbsz;
    }
}

TEST(ItemRecords, FeeRecordCode) {
    // The settler's last four digits, 3456, follow the leading 950, and the settlement number 5 is
    // padded with zeros before the closing digits.
    EXPECT_EQ(venydijkod("123456", 5), "950345600000051297");
}

TEST(ItemRecords, DressingAt20PercentIn2012EndsThePrescription) {
    Prescription p = basePrescription();
    p.items = {item("412345678", 100, 10000, 10000, 5000, " 20"),
               item("412345679", 100, 10000, 10000, 5000, " 27")};
    RunSettings s = settings();
    // Only the period moves to 2012 while the prescription keeps its 2025 dates, so it is the
    // period that selects the VAT rules.
    s.datum1 = core::Date(2012, 2, 1);
    s.datum2 = core::Date(2012, 2, 29);
    Built b;
    build(b, p, s);
    EXPECT_EQ(b.out.code, 5);
    EXPECT_EQ(b.lines.size(), 1u); // the failing item's record stays, the rest is skipped
    EXPECT_EQ(b.out.errorText, "Elszámolás - ÁFA köt");
    EXPECT_EQ(recordField(b.lines[0], "termekkod"), "9"); // dressing
    // The second item would have added to this total; it stays 0 because the first one ended the
    // prescription.
    EXPECT_EQ(b.summary.value("skot27br"), 0);
}

TEST(ItemRecords, OlderRuleSetsGiveTheBareErrorText) {
    Prescription p = basePrescription();
    p.items = {item("412345678", 100, 10000, 10000, 5000, " 27")};
    Built b;
    RunSettings s = settings();
    s.datum1 = core::Date(2010, 2, 1);
    s.datum2 = core::Date(2010, 2, 28);
    build(b, p, s);
    EXPECT_EQ(b.out.code, 5);
    // The return code is the same 5 as under the 2012 rules, so the text is all that differs.
    EXPECT_EQ(b.out.errorText, "Elszámolás");
}

TEST(ItemRecords, NineCharacterStampLayout) {
    Prescription p = basePrescription();
    p.egyengszam = "EGY123";
    p.egyengtip = "E12";
    p.items = {item("312345678", 100, 100000, 80000, 40000)};
    RunSettings s = settings();
    s.nineCharStamp = true;
    Built b;
    build(b, p, s);
    ASSERT_EQ(b.lines.size(), 1u);
    const std::string& l = b.lines[0];
    EXPECT_EQ(l.size(), 400u);
    // The type digit 5 is followed by the stamp padded to eight digits, 00123456.
    EXPECT_EQ(recordField(l, "pecset"), "500123456"); // type digit: 5th character of the code
    // The permit number is right-aligned in 25 characters, filled with blanks instead of zeros.
    EXPECT_EQ(recordField(l, "engszam"), std::string(19, ' ') + "EGY123");
    EXPECT_EQ(recordField(l, "szpecs"), "012345");
    EXPECT_EQ(recordField(l, "jogcimkod"), "E12");
    // With a permit the support goes to the seng total, not to the ordinary stam one.
    EXPECT_EQ(b.summary.value("seng5br"), 40000);
    p.orvos = "123406789012345678";
    // A second Built, because `lines` of the first still starts with the earlier record.
    Built b2;
    build(b2, p, s);
    EXPECT_EQ(recordField(b2.lines[0], "pecset").substr(0, 1), "1"); // a 0 there gives type 1
}

TEST(ItemRecords, ForeignPatientClaimantAndExemption) {
    Prescription p = basePrescription();
    p.orszag = "276";
    p.nyomtip = "E1";
    p.taj = "DE12345678A";
    p.jog = 3;
    p.kgyszam = "KGY42";
    p.bno = "x12";
    p.items = {item("312345678", 100, 100000, 80000, 40000)};
    p.items[0].kvaft = d2(1000);
    Built b;
    build(b, p);
    const std::string& l = b.lines[0];
    // Country 276, the identifier padded with zeros to 20, then the document type E1: 3 + 20 + 2 =
    // 25 characters.
    EXPECT_EQ(recordField(l, "igenybe"), "276000000000DE12345678AE1");
    EXPECT_EQ(recordField(l, "kgyszam"), "00000000KGY42");
    // Filled with zeros on the right, and the small x is kept as typed although it counts as X for
    // urgency.
    EXPECT_EQ(recordField(l, "bno"), "x1200");
    EXPECT_EQ(recordField(l, "cito"), "I"); // diagnosis beginning with X is urgent
    EXPECT_EQ(recordField(l, "kvaft"), "       10.00");
    // Under 999 the ending is 01 although `nyomtip` still holds E1, and the birth date is written
    // as zeros.
    p.orszag = "999";
    Built b2;
    build(b2, p);
    EXPECT_EQ(recordField(b2.lines[0], "igenybe").substr(0, 3), "999");
    EXPECT_EQ(recordField(b2.lines[0], "igenybe").substr(23), "01");
    EXPECT_EQ(recordField(b2.lines[0], "szuldat"), "00000000");
    p.hely = "N";
    // The first digit decides the kind: 3 is an aid, 4 a dressing, and a 5 is neither.
    p.items[0].cikk = "512345678";
    Built b3;
    build(b3, p);
    EXPECT_EQ(recordField(b3.lines[0], "hely"), "2");
    EXPECT_EQ(recordField(b3.lines[0], "termekkod"), " "); // neither aid nor dressing
}

TEST(ItemRecords, RentalLastMonthFlag) {
    Prescription p = basePrescription();
    // The current month has reached the last one, so the flag is 1. In the base prescription both
    // are zero as well, yet its flag stays 0, so equal months alone are not enough.
    p.kolcsho = 3;
    p.kolcsaktho = 3;
    p.items = {item("312345678", 100, 100000, 80000, 40000)};
    Built b;
    build(b, p);
    EXPECT_EQ(recordFields(b.lines[0], "kho", "kzaro"), "0030031");
}

TEST(ItemRecords, VatExemptOrganisationNetEqualsSupport) {
    Prescription p = basePrescription();
    p.items = {item("312345678", 100, 100000, 80000, 40000, " 27")};
    // Built starts its summary with "00", so the exempt code "01" needs a summary made here.
    Summary summary("01");
    ItemRecordBuilder builder(settings(), summary, {});
    builder.build(p);
    summary.close();
    // The whole 400.00 counts as net. An organisation that is not exempt would have 400.00 / 1.27
    // = 314.96 here.
    EXPECT_EQ(summary.value("stam27net"), 40000);
    EXPECT_EQ(summary.value("stam27afa"), 0);
    EXPECT_EQ(summary.value("stamafa"), 0);
}

TEST(ItemRecords, AmountTooWideIsAsterisksAndNamed) {
    Prescription p = basePrescription();
    // 9999 * 9999999.99 = 99989999900.01 takes 14 characters in a field of 12. The support, 9999 *
    // 400.00 = 3999600.00, still fits, but the patient's share left after it does not, so both far
    // and terit are named.
    p.items = {item("312345678", 999900, 999999999, 80000, 40000)};
    Built b;
    build(b, p);
    EXPECT_EQ(b.out.records[0].get("far"), "************");
    EXPECT_EQ(b.out.records[0].overflows(), (std::vector<std::string>{"far", "terit"}));
}

} // namespace
} // namespace wz::settlement
