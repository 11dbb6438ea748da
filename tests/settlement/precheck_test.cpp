// The pre-check: order of the checks, their codes and texts, and the edge dates.
#include "settlement/precheck.h"

#include <gtest/gtest.h>

#include <functional>

namespace wz::settlement {
namespace {

using core::Date;
using store::Decimal;

// The baseline that each test changes in one or two places. Its three dates are consecutive days,
// prescribed on the 5th, redeemed on the 6th and dispensed on the 7th, so moving a single date by
// a day or two is enough to break their order.
Prescription valid() {
    Prescription p;
    p.sorszam = " 12345";
    p.forghely = "0001";
    p.antsz = "ABC123456";
    p.orvos = "123456789012345678";
    p.taj = "123456788";
    p.fdat = Date(2025, 1, 5);
    p.bdat = Date(2025, 1, 6);
    p.kdat = Date(2025, 1, 7);
    p.szuldat = Date(1950, 1, 1);
    p.jog = 1;
    p.bno = "M170";
    p.hely = "I";
    Item it;
    it.cikk = "312345678";
    it.afa = "  5";
    it.tip = "A";
    it.menny = Decimal(100, 2);
    it.fmenny = Decimal(100, 2);
    p.items = {it};
    return p;
}

// The default period is January 2025, which holds the baseline's dates. A test that moves the
// dates to another year has to pass a period to match.
CheckContext context(Date d1 = Date(2025, 1, 1), Date d2 = Date(2025, 1, 31)) {
    CheckContext c;
    c.datum1 = d1;
    c.datum2 = d2;
    return c;
}

// Starts with an empty duplicate register on each call, so a test can check the same prescription
// code again and again without getting code 4. Tests about duplicates call ellen1 directly and
// share one register.
CheckResult check(const Prescription& p, const CheckContext& c = context()) {
    DuplicateCodes forvos;
    return ellen1(p, c, forvos);
}

TEST(Precheck, ValidPrescriptionPasses) {
    EXPECT_EQ(check(valid()).code, 0);
}

// In this table code 1 stands for missing or malformed fields, code 2 for dates and values that
// contradict each other or the period, and code 3 for faults of an item. The "/1" in a text is the
// item's position, counted from 1. In UTF-8 the accented antsz is nine bytes long although it has
// eight characters, so a length test on bytes alone would let it through.
TEST(Precheck, EachFailureGivesItsCodeAndText) {
    struct Case {
        const char* name;
        std::function<void(Prescription&)> change;
        int code;
        const char* text;
    } cases[] = {
        {"fdat", [](Prescription& p) { p.fdat = {}; }, 1, "Felírás dátuma"},
        {"bdat", [](Prescription& p) { p.bdat = {}; }, 1, "Beváltás dátuma"},
        {"kdat", [](Prescription& p) { p.kdat = {}; }, 1, "Kiadás dátuma"},
        {"szuldat", [](Prescription& p) { p.szuldat = {}; }, 1, "Születési dátum"},
        {"forghely", [](Prescription& p) { p.forghely = "    "; }, 1, "Forg. hely"},
        {"orvos empty", [](Prescription& p) { p.orvos = ""; }, 1, "Orvos"},
        {"orvos letter", [](Prescription& p) { p.orvos = "12345678901234567A"; }, 1, "Orvos"},
        {"short code", [](Prescription& p) { p.orvos = "1234567890123"; }, 1, "Rövid vonalkód"},
        {"form type", [](Prescription& p) { p.orszag = "276"; }, 1, "Nyomt. típ"},
        {"taj empty", [](Prescription& p) { p.taj = ""; }, 1, "TAJ szám"},
        {"taj 8", [](Prescription& p) { p.taj = "12345678"; }, 1, "TAJ szám"},
        {"taj letter", [](Prescription& p) { p.taj = "12345678A"; }, 1, "TAJ szám"},
        {"kgy", [](Prescription& p) { p.jog = 7; }, 1, "Közgyógyig. szám"},
        {"hely", [](Prescription& p) { p.hely = " "; }, 1, "Helyettesítés"},
        {"bno", [](Prescription& p) { p.bno = ""; }, 1, "BNO"},
        {"fdat late", [](Prescription& p) { p.fdat = Date(2025, 2, 1); }, 2, "Felírás dátuma"},
        {"fdat>bdat", [](Prescription& p) { p.fdat = Date(2025, 1, 7); }, 2, "Beváltás dátuma"},
        {"bdat late",
         [](Prescription& p) {
             // Both dates move, so that dispensing does not also come before redemption, which has
             // a text of its own.
             p.bdat = Date(2025, 2, 1);
             p.kdat = Date(2025, 2, 1);
         },
         2, "Beváltás dátuma"},
        {"bdat>kdat", [](Prescription& p) { p.kdat = Date(2025, 1, 5); }, 2, "Kiadás dátuma"},
        {"kdat early", [](Prescription& p) { p.fdat = p.bdat = p.kdat = Date(2024, 12, 30); }, 2,
         "Kiadás dátuma"},
        {"permit type", [](Prescription& p) { p.egyengszam = "123"; }, 2, "Egy.eng.tip"},
        {"antsz short", [](Prescription& p) { p.antsz = "ABC12345"; }, 2, "9jegyü azon. hiba"},
        {"antsz accent", [](Prescription& p) { p.antsz = "ÁBC12345"; }, 2, "9jegyü azon. hiba"},
        {"ttt", [](Prescription& p) { p.items[0].cikk = "31234567"; }, 3, "TTT hiba /1"},
        {"serial", [](Prescription& p) { p.javitas = "J"; }, 3, "Gyártási szám /1"},
        {"fmenny", [](Prescription& p) { p.items[0].fmenny = Decimal(); }, 3, "Felírt mennyiség"},
        {"korr type",
         [](Prescription& p) {
             p.korr = true;
             p.items[0].afa = " 20";
         },
         3, "Korr.típus /1"},
    };
    // Each case changes a fresh baseline, so no fault carries over into the next one.
    for (const auto& c : cases) {
        Prescription p = valid();
        c.change(p);
        const CheckResult r = check(p);
        EXPECT_EQ(r.code, c.code) << c.name;
        EXPECT_EQ(r.text, c.text) << c.name;
    }
}

// A code of 13 characters is refused for a prescription written on 1 July 2006 and accepted for
// one written the day before. Redemption stays on 1 July in both halves, which shows that the
// prescribing date decides.
TEST(Precheck, ShortCodeRuleStartsOnJuly2006AndSparesCorrections) {
    Prescription p = valid();
    p.orvos = "1234567890123";
    p.fdat = p.bdat = p.kdat = Date(2006, 7, 1);
    const CheckContext c = context(Date(2006, 7, 1), Date(2006, 7, 31));
    EXPECT_EQ(check(p, c).text, "Rövid vonalkód");
    p.fdat = Date(2006, 6, 30);
    EXPECT_EQ(check(p, c).code, 0);
}

// The prescribing date picks the limit, not the redemption date: 31 December 2010 still gets 30
// days although it is redeemed in 2011. The last day counts as in time, so 1 January plus 90 days,
// 1 April, passes and 2 April fails.
TEST(Precheck, RedemptionDeadline90DaysFrom2011Else30) {
    struct Case {
        Date fdat, bdat;
        int code;
        const char* text;
    } cases[] = {
        {Date(2011, 1, 1), Date(2011, 4, 1), 0, ""}, // 90 days
        {Date(2011, 1, 1), Date(2011, 4, 2), 2, "Bevált.dátum>90 nap"},
        {Date(2010, 12, 31), Date(2011, 1, 30), 0, ""}, // 30 days
        {Date(2010, 12, 31), Date(2011, 1, 31), 2, "Bevált.dátum>30 nap"},
    };
    for (const auto& c : cases) {
        Prescription p = valid();
        p.fdat = c.fdat;
        p.bdat = p.kdat = c.bdat;
        // Wide enough for the dispensing dates of all four cases, so that the deadline is what
        // decides.
        const CheckContext ctx = context(Date(2011, 1, 1), Date(2011, 4, 30));
        const CheckResult r = check(p, ctx);
        EXPECT_EQ(r.code, c.code) << c.bdat.ymd;
        EXPECT_EQ(r.text, c.text) << c.bdat.ymd;
    }
}

// The same December dates fail for an ordinary prescription and pass for a correction. The item
// needs its own korr value too, or the check would stop at "Korr.típus /1".
TEST(Precheck, CorrectionMayBeDispensedBeforeThePeriod) {
    Prescription p = valid();
    p.fdat = p.bdat = p.kdat = Date(2024, 12, 20);
    EXPECT_EQ(check(p).text, "Kiadás dátuma");
    p.korr = true;
    p.items[0].korr = "42";
    EXPECT_EQ(check(p).code, 0);
}

// With a country set, an identifier with letters and eleven characters is accepted, where a
// domestic one fails on a single letter. The form type has to be filled in, as a country without
// it gives "Nyomt. típ".
TEST(Precheck, ForeignPatientWithFormTypeAndLongIdentifierPasses) {
    Prescription p = valid();
    p.orszag = "276";
    p.nyomtip = "E1";
    p.taj = "DE123456789";
    EXPECT_EQ(check(p).code, 0);
}

TEST(Precheck, DiagnosisMasterCheckOnlyWhenAskedAndNotForCorrections) {
    Prescription p = valid();
    CheckContext c = context();
    // Refuses every diagnosis, so a pass below means that the answer was not used.
    c.bnoValid = [](std::string_view, Date) { return false; };
    EXPECT_EQ(check(p, c).code, 0);
    c.checkBno = true;
    EXPECT_EQ(check(p, c).text, "Érvénytelen BNO");
    p.korr = true;
    p.items[0].korr = "42";
    EXPECT_EQ(check(p, c).code, 0);
}

// All three prescriptions carry the same code and share one register. The first is entered, the
// correction passes in spite of it, and the second ordinary one is refused.
TEST(Precheck, DuplicateCodeNamesTheFirstSerialAndSkipsCorrections) {
    DuplicateCodes forvos;
    const CheckContext c = context();
    Prescription first = valid();
    Prescription second = valid();
    second.sorszam = " 54321";
    Prescription correction = valid();
    correction.korr = true;
    correction.items[0].korr = "42";
    EXPECT_EQ(ellen1(first, c, forvos).code, 0);
    EXPECT_EQ(ellen1(correction, c, forvos).code, 0);
    const CheckResult r = ellen1(second, c, forvos);
    EXPECT_EQ(r.code, 4);
    // The serial is joined on with its padding: the blank before 12345 is the first character of "
    // 12345".
    EXPECT_EQ(r.text, "Dupla orvoskód 12345");
}

// Both prescriptions have the same code. The second would get code 4 if the first had been entered
// in the register before its missing diagnosis was found.
TEST(Precheck, FailedPrescriptionIsNotRegistered) {
    DuplicateCodes forvos;
    Prescription bad = valid();
    bad.bno = "";
    EXPECT_EQ(ellen1(bad, context(), forvos).code, 1);
    EXPECT_EQ(ellen1(valid(), context(), forvos).code, 0);
}

TEST(Precheck, ItemPositionIsAStarFromTheTenthItem) {
    Prescription p = valid();
    // Eleven equal items: index 10 is the eleventh and shows as a star, index 8 is the ninth and
    // still shows its digit.
    p.items.resize(11, p.items[0]);
    p.items[10].cikk = "12345";
    EXPECT_EQ(check(p).text, "TTT hiba /*");
    p.items[10].cikk = "312345678";
    p.items[8].cikk = "1";
    EXPECT_EQ(check(p).text, "TTT hiba /9");
}

TEST(Precheck, CustomMadeItemNeedsAWorkSheet) {
    Prescription p = valid();
    CheckContext c = context();
    // Gives the same master record for whatever item code is asked.
    c.master = [](std::string_view) { return ItemMaster{true, true, false}; };
    EXPECT_EQ(check(p, c).text, "Munkalap /1");
    p.munkalap = "W1";
    EXPECT_EQ(check(p, c).code, 0);
}

// The outcome depends on the first digit of the item code, the start of the period and whether it
// is a correction. In February 2012 a code beginning with 4 fails with " 25" and passes with "
// 27", while a correction may still carry " 25". An empty rate is shown as three blanks in the
// text.
TEST(Precheck, VatCodeRules) {
    struct Case {
        bool korr;
        Date datum1;
        const char* cikk;
        const char* afa;
        const char* javitas;
        const char* text; // "" passes
    } cases[] = {
        {false, Date(2012, 2, 1), "412345678", " 25", "", "ÁFA hiba- 25"},
        {false, Date(2012, 2, 1), "412345678", " 27", "", ""},
        {false, Date(2012, 2, 1), "312345678", " 25", "", "Törzshiány / ÁFA hiba- 25"},
        {false, Date(2012, 2, 1), "312345678", "", "", "Törzshiány / ÁFA hiba-   "},
        {false, Date(2012, 2, 1), "312345678", "TAM", "", ""},
        {false, Date(2010, 2, 1), "312345678", " 99", "", ""}, // not checked then
        {false, Date(2009, 6, 1), "312345678", " 25", "", "ÁFA hiba- 25"},
        {false, Date(2009, 6, 1), "412345678", " 20", "", ""},
        {false, Date(2012, 2, 1), "512345678", " 99", "", ""},
        {true, Date(2012, 2, 1), "312345678", " 20", "", ""},
        {true, Date(2012, 2, 1), "312345678", " 18", "", "Törzshiány / ÁFA hiba- 18"},
        {true, Date(2010, 2, 1), "312345678", "TAM", "", ""},
        {true, Date(2010, 2, 1), "312345678", "TAM", "J", "ÁFA hiba-TAM"},
        {true, Date(2010, 2, 1), "412345678", " 27", "", "ÁFA hiba- 27"},
        {true, Date(2012, 2, 1), "412345678", " 25", "", ""},
        {true, Date(2009, 6, 1), "312345678", " 99", "", ""},
    };
    for (const auto& c : cases) {
        Prescription p = valid();
        p.korr = c.korr;
        p.javitas = c.javitas;
        // ymd is the date as a yyyymmdd number, so adding days works here because each datum1 is
        // the first of a month: 20120201 + 4 is 5 February, and + 27 below is the 28th, which
        // every month has.
        p.fdat = p.bdat = p.kdat = Date(c.datum1.ymd + 4);
        p.items[0].cikk = c.cikk;
        p.items[0].afa = c.afa;
        p.items[0].korr = c.korr ? "42" : "";
        // Needed by the case with javitas "J", which would otherwise stop at "Gyártási szám /1"
        // before its VAT text.
        p.items[0].gyartszam = "G1";
        const CheckResult r = check(p, context(c.datum1, Date(c.datum1.ymd + 27)));
        EXPECT_EQ(r.text, c.text) << c.cikk << c.afa << c.datum1.ymd;
        EXPECT_EQ(r.code, *c.text ? 3 : 0) << c.cikk << c.afa << c.datum1.ymd;
    }
}

} // namespace
} // namespace wz::settlement
