/*
 * Checks the text rules behind prescription selection: classing a title, accepting a status,
 * normalising codes and numbers, and composing the problem text of a row. The functions are called
 * directly on literals, so the tests share no state and can run in any order. Apart from the
 * status test, they loop over a local table of cases and attach the input or a label to the
 * expectation, so a failing row names itself and the later rows still run.
 */
#include "eprescription/selection.h"

#include <gtest/gtest.h>

namespace wz::eprescription {
namespace {

// The order of the rules decides when a title carries several marks: "NORM KGY KIE" gives 1
// although "KGY" alone gives 3, and "KGY+EÜ.KIEMELT" gives 8 rather than 3 or 5. The empty title
// falls to 9.
TEST(Jognum, FirstMatchingRule) {
    struct Case {
        const char* title;
        int expected;
    };
    const Case cases[] = {
        {"NORMATÍV", 1},
        {"HONVÉDELMI", 2},
        {"KGY+EÜ.KIEMELT", 8},
        {"KGY+EÜ.EMELT", 7},
        {"EÜ.KIEMELT", 5},
        {"EÜ.EMELT", 6},
        {"KGY", 3},
        {"ÜZEMI BALESET", 4},
        {"HADIROKKANT", 9},
        {"", 9},
        {"NORM KGY KIE", 1},
        {"HONV KIE", 2},
    };
    for (const Case& c : cases) EXPECT_EQ(jognum(c.title), c.expected) << c.title;
}

TEST(Selection, StatusIsAContainmentTest) {
    EXPECT_TRUE(statusSelected("Kiadott"));
    EXPECT_TRUE(statusSelected("RÉSZBEN KIADOTT")); // the word inside another
    EXPECT_TRUE(statusSelected("retax"));
    EXPECT_TRUE(statusSelected("Kiadás alatt"));
    // An empty status has to be refused explicitly by the direction of the test: looked up inside
    // the words, it would match, since the empty text is contained in every text.
    EXPECT_FALSE(statusSelected(""));
    EXPECT_FALSE(statusSelected("Visszavont"));
    EXPECT_FALSE(statusSelected("Státusz")); // the heading
}

TEST(Selection, Normalisations) {
    struct Case {
        const char* what;
        std::string got;
        std::string expected;
    };
    // Both identifiers lose a leading letter, but an id that starts with 2 keeps all 18
    // characters. zeroFilled drops spaces before it counts, so "123 456 789" is already nine
    // digits long; a longer text keeps its last nine, and an empty one is not turned into zeros.
    const Case cases[] = {
        {"id beginning with 2", normaliseId("212345678901234567"), "212345678901234567"},
        {"id with a kind letter", normaliseId("E12345678901234567"), "12345678901234567"},
        {"empty id", normaliseId(""), ""},
        {"code", normaliseCode("123456789"), "123456789"},
        {"code with apostrophe", normaliseCode("'123456789"), "123456789"},
        {"code with letter", normaliseCode("T123456789"), "123456789"},
        {"serial of one", normaliseStampSerial("7"), "07"},
        {"serial of two", normaliseStampSerial(" 12 "), "12"},
        {"serial of three", normaliseStampSerial("123"), "00"},
        {"empty serial", normaliseStampSerial(""), ""},
        {"taj in groups", zeroFilled("123 456 789", 9), "123456789"},
        {"taj of five", zeroFilled("12345", 9), "000012345"},
        {"too long keeps the end", zeroFilled("1234567890", 9), "234567890"},
        {"empty stays empty", zeroFilled("   ", 9), ""},
        {"stamp to seven", zeroFilled("1234", 7), "0001234"},
        {"points", pointsToCommas("1.5.0"), "1,5,0"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
}

TEST(Selection, NumbersWithADecimalComma) {
    struct Case {
        const char* text;
        long long expected;
    };
    // The half is rounded up exactly: "1,005" is 100.5 hundredths and gives 101, where binary
    // floating point could land just below the half and give 100. Text after the number is
    // ignored, and text without a number counts as 0.
    const Case cases[] = {{"1", 100},    {"1,5", 150},   {"2,25", 225},       {" 3 db", 300},
                          {"0", 0},      {"", 0},        {"abc", 0},          {"-1,5", -150},
                          {"1.25", 125}, {"1,005", 101}, {"12345,6", 1234560}};
    for (const Case& c : cases) EXPECT_EQ(hundredthsOf(c.text), c.expected) << c.text;
}

TEST(Selection, ProblemTextsInTheirOrder) {
    const std::string id18 = "212345678901234567";
    struct Case {
        const char* what;
        RowFacts facts;
        std::string expected;
    };
    auto facts = [](bool date, std::string_view e, std::string_view p, bool eRec, bool pRec,
                    bool item) {
        RowFacts f;
        f.dateMissing = date;
        f.eVeny = e;
        f.pVeny = p;
        f.eVenyRecorded = eRec;
        f.pVenyRecorded = pRec;
        f.itemInMaster = item;
        return f;
    };
    // Each fragment ends in a space, also the last one, and the comparison includes it. An empty
    // paper id is no fault while the e-prescription id is present; "Vénykód hiány" appears when
    // both are empty.
    const Case cases[] = {
        {"clean", facts(false, id18, "", false, false, true), ""},
        {"all", facts(true, "", "", false, false, false), "Dátumhiány Vénykód hiány Cikkhiány "},
        {"recorded", facts(false, id18, id18, true, true, true), "E-vkód létezik P-vkód létezik "},
        // the paper id's length fault reads like the e-prescription id's
        {"lengths", facts(false, "1234", "12345", false, false, true),
         "E-vkód hosszhiba E-vkód hosszhiba "},
    };
    for (const Case& c : cases) EXPECT_EQ(problemText(c.facts), c.expected) << c.what;
}

} // namespace
} // namespace wz::eprescription
