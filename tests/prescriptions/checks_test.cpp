// Identifier checks, the manufacturing number rule and the whole-prescription check.
#include "prescriptions/checks.h"

#include "rx_fixture.h"

namespace wz::prescriptions::test {
namespace {

using wz::test::ShownMessage;

// --- orvell -------------------------------------------------------------------------------------

struct IdCase {
    const char* id;
    // Expected result. An empty or blank identifier counts as valid here, so a caller that
    // requires an identifier has to test for its presence separately.
    bool valid;
};

// The rows with 18 characters follow a weighted sum: the first 17 digits take weights 3, 1, 3, 1
// and so on, and the sum modulo 10 is the last digit. For 211234567890123455 the sum is 135,
// giving 5; with A in third place it is 132, giving 2. The 13-character form completes the sum to
// the next ten instead: 2000123456782 gives 78 with weights 1, 3, so its last digit is 2. The "23"
// row has a matching sum and fails on its prefix alone.
const IdCase kIdCases[] = {
    {"", true},
    {"   ", true},
    {"2000123456782", true},  // EAN-13
    {"2000123456781", false}, // wrong check digit
    {"3000123456782", false}, // 13 characters must begin with "2"
    {"2123456789010", true},
    {"211234567890123455", true}, // 3-1 weights
    {"221234567890123456", true},
    {"271234567890123451", true},
    {"912345678901234567", true},
    {"211234567890123454", false},
    {"231234567890123457", false},  // "23" is no identifier of 18
    {"21123456789012345", false},   // 17 characters
    {" 211234567890123455 ", true}, // the trimmed length counts
    {"2A1234567890123451", false},  // "2A" is no prefix
    {"21A234567890123452", true},   // a letter counts as 0
    {"21123456789012345X", false},
};

class Orvell : public ::testing::TestWithParam<IdCase> {};

TEST_P(Orvell, CheckDigit) {
    // The identifier is streamed because this suite has no name generator, so a failing row would
    // otherwise be known by its index.
    EXPECT_EQ(orvell(GetParam().id), GetParam().valid) << GetParam().id;
}

INSTANTIATE_TEST_SUITE_P(Identifiers, Orvell, ::testing::ValuesIn(kIdCases));

// --- vatAccepted --------------------------------------------------------------------------------

struct VatCase {
    // The code is three characters wide and keeps its leading blanks. Both "  5" and " 05" are
    // accepted for the same item and day.
    const char* afa;
    const char* cikk;
    store::Date datum;
    // When set, the item and the date no longer matter and the code just has to be in the list.
    bool correction;
    bool accepted;
};

// The accepted set depends on the first digit of the item code and on the date. The rows sit on
// both sides of the changes: 2009-06-30 and 2009-07-01, then 2011-12-31 and 2012-01-01. For an
// item beginning with 3, " 25" passes on the last day of 2011 and fails one day later, while " 27"
// does the reverse. Items beginning with 4 take " 27" in 2012 but refuse "TAM".
const VatCase kVatCases[] = {
    {" 27", "300000001", store::Date(2012, 1, 1), false, true},
    {" 20", "300000001", store::Date(2012, 1, 1), false, false},
    {"TAM", "300000001", store::Date(2012, 1, 1), false, true},
    {"  5", "300000001", store::Date(2012, 1, 1), false, true},
    {" 05", "300000001", store::Date(2012, 1, 1), false, true},
    {" 18", "300000001", store::Date(2012, 1, 1), false, true},
    {" 25", "300000001", store::Date(2012, 1, 1), false, false},
    {"TAM", "400000001", store::Date(2012, 1, 1), false, false},
    {" 27", "400000001", store::Date(2012, 1, 1), false, true},
    {" 25", "300000001", store::Date(2011, 12, 31), false, true},
    {" 27", "300000001", store::Date(2011, 12, 31), false, false},
    {" 25", "400000001", store::Date(2009, 7, 1), false, true},
    {"  5", "400000001", store::Date(2009, 7, 1), false, false},
    {" 20", "300000001", store::Date(2009, 6, 30), false, true},
    {" 25", "300000001", store::Date(2009, 6, 30), false, false},
    {" 20", "400000001", store::Date(2008, 5, 5), false, true},
    {"TAM", "400000001", store::Date(2008, 5, 5), false, false},
    {" 99", "999999999", store::Date(2012, 1, 1), false, true}, // other items are not checked
    {" 20", "300000001", store::Date(2012, 1, 1), true, true},  // any listed code in a correction
    {" 18", "300000001", store::Date(2012, 1, 1), true, false}, // 18 is not in the list
    {"TAM", "999999999", store::Date(2012, 1, 1), true, true},
};

class Vat : public ::testing::TestWithParam<VatCase> {};

TEST_P(Vat, AcceptedCodes) {
    const auto& c = GetParam();
    // The table holds store dates while the check takes a core date, so the value crosses over
    // through its ymd number.
    EXPECT_EQ(vatAccepted(c.afa, c.cikk, core::Date(c.datum.ymd), c.correction), c.accepted)
        << "'" << c.afa << "' " << c.cikk << " " << c.datum.ymd;
}

INSTANTIATE_TEST_SUITE_P(ByDateAndKind, Vat, ::testing::ValuesIn(kVatCases));

// --- orvvan, gysz_ell, mezo_ell over a prescription ----------------------------------------------

class Checks : public RxFixture {
protected:
    // A prescription that passes every check.
    void makeValid() {
        // The dates must stay in order for the other tests to change one thing at a time:
        // prescribed on March 1, redeemed and delivered on March 5, settled on March 10, which is
        // after the closed period set in ctx.
        setDate("datum", 2024, 3, 10);
        setDate("fdat", 2024, 3, 1);
        setDate("bdat", 2024, 3, 5);
        setDate("kdat", 2024, 3, 5);
        setDate("szuldat", 1950, 1, 1);
        setHeader("forghely", std::string("2000"));
        setHeader("orvos", std::string("211234567890123455"));
        setHeader("pecset", std::string("1234500"));
        setHeader("taj", std::string("123456788"));
        setHeader("bno", std::string("M1700"));
        // The item is added before the line that refers to it. Its support of 1000 is far below
        // the 50000 above which a manufacturing number can be required.
        domain::Item it = rxItem();
        it.cikk = "300000001";
        it.tbft = ft("1000");
        addItem(it);
        addLine(it.cikk, "1");
    }
    // Gives the bare list of problems without a message box, so tests can compare it exactly.
    std::vector<std::string> problems() { return prescriptionProblems(*edit, ctx); }

    // The date is the last closed day, so settlement may start on 2024-03-01. Diagnosis codes are
    // not looked up until a test sets vanbno and bnotorzs.
    CheckContext ctx{core::Date(2024, 2, 29), false, nullptr};
};

TEST_F(Checks, ValidPrescriptionShowsNothing) {
    makeValid();
    EXPECT_FALSE(mezo_ell(*edit, ctx));
    EXPECT_TRUE(messages.shown.empty());
}

// Starts from the fixture's unfilled header, not from makeValid, so that the header checks fail
// together. The item code 3001 is too short, yet its line is still checked for VAT: one line can
// report two problems. Header problems come before line problems, and the closing request follows
// after an empty line.
TEST_F(Checks, EveryProblemInOneBox) {
    edit->appendLine();
    forgtet->replace("cikk", std::string("3001"));
    forgtet->replace("afa", std::string(" 25"));
    EXPECT_TRUE(mezo_ell(*edit, ctx));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0], (ShownMessage{"warning",
                                               "Hibás elsz.dátum, kezdete: 2024.03.01\n"
                                               "Felírás dátuma\n"
                                               "Beváltás dátuma\n"
                                               "Kiadás dátuma\n"
                                               "Forg. hely\n"
                                               "Orvos\n"
                                               "Pecsétszám\n"
                                               "TAJ szám\n"
                                               "Születési dátum\n"
                                               "BNO\n"
                                               "TTT hiba  1. tétel\n"
                                               "ÁFA hiba: 25%  1. tétel\n"
                                               "\n"
                                               "Kérem javítsa a hibát!",
                                               "Hiba"}));
}

struct HeaderCase {
    // Becomes part of the test name, so it must be unique and consist of letters, digits and
    // underscores.
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything and work on
    // the header they are given.
    void (*change)(store::Table& forg);
    // The complete list in order. An extra problem fails the test just as a missing one does, and
    // an empty list means the change is allowed.
    std::vector<std::string> expected;
};

void date(store::Table& f, const char* field, int y, int mo, int d) {
    f.replace(field, store::Date(y, mo, d));
}

// Each row makes one change to the valid prescription. The first settles on 2024-02-29, the closed
// day itself, which is still refused. The second uses an identifier that orvell accepts in its
// 13-character form but that the whole-prescription check does not.
const HeaderCase kHeaderCases[] = {
    {"settled_in_closed_period",
     [](store::Table& f) { date(f, "datum", 2024, 2, 29); },
     {"Hibás elsz.dátum, kezdete: 2024.03.01"}},
    {"thirteen_digit_identifier",
     [](store::Table& f) { f.replace("orvos", std::string("2000123456782")); },
     {"Orvos"}},
    {"short_stamp",
     [](store::Table& f) { f.replace("pecset", std::string("1234")); },
     {"Pecsétszám"}},
    {"hungarian_taj_of_eight",
     [](store::Table& f) { f.replace("taj", std::string("12345678")); },
     {"TAJ szám"}},
    {"foreign_patient_any_taj_needs_form_type",
     [](store::Table& f) {
         // For a foreign patient a number such as AB12 passes, and what remains is the missing
         // form type. The next row fills in the form type, but its number has nine characters and
         // is then held to the TAJ rule, where the letter fails.
         f.replace("orszag", std::string("040"));
         f.replace("taj", std::string("AB12"));
     },
     {"Nyomt. típ"}},
    {"foreign_taj_of_nine_with_a_letter",
     [](store::Table& f) {
         f.replace("orszag", std::string("040"));
         f.replace("nyomtip", std::string("E1"));
         f.replace("taj", std::string("12345678A"));
     },
     {"TAJ szám"}},
    {"title_seven_needs_card",
     [](store::Table& f) { f.replace("jog", Decimal(7, 0)); },
     {"Közgyógyig. szám"}},
    {"title_three_with_card",
     [](store::Table& f) {
         f.replace("jog", Decimal(3, 0));
         f.replace("kgyszam", std::string("123"));
     },
     {}},
    {"prescribed_after_redemption",
     [](store::Table& f) { date(f, "fdat", 2024, 3, 6); },
     {"Beváltás dátuma"}},
    {"redeemed_after_delivery",
     [](store::Table& f) { date(f, "kdat", 2024, 3, 4); },
     {"Kiadás dátuma"}},
    {"thirty_days_before_2011",
     [](store::Table& f) {
         // The limit follows the prescribing date. From 2010-12-31 to 2011-01-30 is exactly 30
         // days and passes; the next row has 31.
         date(f, "fdat", 2010, 12, 31);
         date(f, "bdat", 2011, 1, 30);
         date(f, "kdat", 2011, 1, 30);
     },
     {}},
    {"thirty_one_days_before_2011",
     [](store::Table& f) {
         date(f, "fdat", 2010, 12, 31);
         date(f, "bdat", 2011, 1, 31);
         date(f, "kdat", 2011, 1, 31);
     },
     {"Beváltás dátuma > 30 nap"}},
    {"ninety_days_from_2011",
     [](store::Table& f) {
         // Prescribed one day later, the limit is 90 days: 2011-01-01 to 2011-04-01 is exactly 90,
         // and April 2 makes 91.
         date(f, "fdat", 2011, 1, 1);
         date(f, "bdat", 2011, 4, 1);
         date(f, "kdat", 2011, 4, 1);
     },
     {}},
    {"ninety_one_days_from_2011",
     [](store::Table& f) {
         date(f, "fdat", 2011, 1, 1);
         date(f, "bdat", 2011, 4, 2);
         date(f, "kdat", 2011, 4, 2);
     },
     {"Beváltás dátuma > 90 nap"}},
    {"permit_needs_type",
     [](store::Table& f) { f.replace("egyengszam", std::string("E1")); },
     {"Egy.eng.tip"}},
};

// Takes the parameter through WithParamInterface because Checks already brings in the test base
// class; TestWithParam would add it a second time.
class HeaderRows : public Checks, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(HeaderRows, Reported) {
    makeValid();
    GetParam().change(*forg);
    EXPECT_EQ(problems(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(MezoEll, HeaderRows, ::testing::ValuesIn(kHeaderCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(Checks, DiagnosisMasterValidity) {
    auto& bno = session.open(dir.file("bnotorzs.dbf"), store::openOptions("bnotorzs", "bno"));
    bno.appendBlank();
    bno.replace("kod10", std::string("M1700"));
    bno.replace("erv_kezd", std::string("20000101"));
    // The last valid day is inclusive. Redemption on March 5 fails although the prescribing date,
    // March 1, lies inside the range; moving redemption to March 4 clears the problem, so the
    // redemption date decides.
    bno.replace("erv_vege", std::string("20240304"));
    makeValid();
    ctx.vanbno = true;
    ctx.bnotorzs = &bno;
    EXPECT_EQ(problems(), (std::vector<std::string>{"Érvénytelen BNO"}));
    setDate("bdat", 2024, 3, 4);
    EXPECT_TRUE(problems().empty());
    // The four-character code does not match the stored M1700, so a shortened code is not found by
    // its prefix.
    setHeader("bno", std::string("M170"));
    EXPECT_EQ(problems(), (std::vector<std::string>{"Érvénytelen BNO"}));
    // A correction prescription is not held to the master.
    setHeader("korr", true);
    // The line needs a correction code as well, or the correction check on lines would report it
    // and the list would not be empty.
    forgtet->replace("korr", std::string("K5"));
    EXPECT_TRUE(problems().empty());
}

TEST_F(Checks, LineProblemsCarryTheLineNumber) {
    makeValid();
    domain::Item custom = rxItem();
    custom.cikk = "300000002";
    custom.egyedi = true;
    addItem(custom);
    addLine(custom.cikk, "1");
    addLine("300000001", "1");
    forgtet->replace("afa", std::string(" 20"));
    EXPECT_EQ(problems(),
              (std::vector<std::string>{"Munkalap  2. tétel", "Gyártási szám hiba  2. tétel",
                                        "ÁFA hiba: 20%  3. tétel"}));
    setHeader("munkalap", std::string("12345678"));
    ASSERT_TRUE(edit->findLine(custom.cikk));
    forgtet->replace("gyartszam", std::string("SN1"));
    EXPECT_EQ(problems(), (std::vector<std::string>{"ÁFA hiba: 20%  3. tétel"}));
}

TEST_F(Checks, CorrectionLinesNeedACorrectionCode) {
    makeValid();
    setHeader("korr", true);
    forgtet->replace("afa", std::string(" 20")); // any listed code passes in a correction
    // The second line has a correction code and is not reported, which leaves the first line,
    // still without one, as the sole problem.
    addLine("300000001", "-1");
    forgtet->replace("korr", std::string("K5"));
    EXPECT_EQ(problems(), (std::vector<std::string>{"Hibás korr.típus  1. tétel"}));
}

TEST_F(Checks, OrvvanFindsOnlyOtherPrescriptions) {
    setHeader("orvos", std::string("211234567890123455"));
    // The current record holds this very identifier, so the search must leave it out or every
    // prescription would be its own duplicate.
    EXPECT_FALSE(orvvan(*forg, "211234567890123455"));
    const uint32_t first = forg->recno();
    newHeader("     2");
    const uint32_t second = forg->recno();
    EXPECT_TRUE(orvvan(*forg, "211234567890123455"));
    EXPECT_FALSE(orvvan(*forg, "21123456789012345")); // a prefix is no match
    EXPECT_EQ(forg->recno(), second);                 // position kept
    EXPECT_EQ(forg->order(), "sorszam");              // order kept
    forg->goTo(first);
    EXPECT_FALSE(orvvan(*forg, "211234567890123455"));
    // The second prescription has no identifier yet: a blank one is no duplicate.
    EXPECT_FALSE(orvvan(*forg, ""));
}

struct SerialCase {
    const char* name;
    bool repair;
    bool rental;
    bool egyedi;
    // Kept as text so that 50000.01 reaches the decimal type exactly.
    const char* tbft;
    const char* isokod;
    const char* cikk;
    bool missing;
};

// Repair, rental and custom-made items need a number even with zero support. Otherwise the support
// must exceed 50000 and the ISO code must begin with a listed group: 50000 exactly is exempt,
// 50000.01 with 0401 is not, and 1211501 matches 12115 while 1211401 does not. The last row sets
// every trigger and is still exempt because of its item code.
const SerialCase kSerialCases[] = {
    {"plain_item", false, false, false, "1000", "0401", "300000001", false},
    {"repair", true, false, false, "0", "", "300000001", true},
    {"rental", false, true, false, "0", "", "300000001", true},
    {"custom_made", false, false, true, "0", "", "300000001", true},
    {"support_50000_exactly", false, false, false, "50000", "0401", "300000001", false},
    {"support_above_50000", false, false, false, "50000.01", "0401", "300000001", true},
    {"iso_12115", false, false, false, "60000", "1211501", "300000001", true},
    {"iso_1211_is_not_12115", false, false, false, "60000", "1211401", "300000001", false},
    {"iso_093303", false, false, false, "60000", "093303", "300000001", true},
    {"iso_not_listed", false, false, false, "60000", "0501", "300000001", false},
    {"cap_line_never", true, true, true, "60000", "04", "310196026", false},
};

class Serial : public Checks, public ::testing::WithParamInterface<SerialCase> {};

TEST_P(Serial, Requirement) {
    const auto& c = GetParam();
    domain::Item it = rxItem();
    it.cikk = c.cikk;
    it.tbft = ft(c.tbft);
    it.isokod = c.isokod;
    it.egyedi = c.egyedi;
    addItem(it);
    if (c.repair) setHeader("javitas", std::string("J"));
    if (c.rental) setHeader("kolcsho", Decimal(6, 0));
    addLine(c.cikk, "1");
    EXPECT_EQ(gysz_ell(*edit), c.missing);
    // A number being typed satisfies the rule although the stored field is still blank.
    EXPECT_EQ(gysz_ell(*edit, std::string_view("SN-7")), false);
    forgtet->replace("gyartszam", std::string("SN-7"));
    EXPECT_FALSE(gysz_ell(*edit));
    // The text being typed decides when it is given.
    EXPECT_EQ(gysz_ell(*edit, std::string_view("")), c.missing);
}

INSTANTIATE_TEST_SUITE_P(GyszEll, Serial, ::testing::ValuesIn(kSerialCases),
                         [](const auto& p) { return std::string(p.param.name); });

} // namespace
} // namespace wz::prescriptions::test
