#include "core/rules/text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace wz::core {
namespace {

TEST(Strzero, PadsWithZerosOrFillsWithAsterisks) {
    EXPECT_EQ(strzero(int64_t{7}, 3), "007");
    EXPECT_EQ(strzero(int64_t{1234}, 3), "***");
    EXPECT_EQ(strzero(int64_t{123}, 3), "123");
    EXPECT_EQ(strzero(int64_t{0}, 7), "0000000");
    EXPECT_EQ(strzero(int64_t{5}, 0), "");
    EXPECT_EQ(strzero(std::numeric_limits<int64_t>::max(), 19), "9223372036854775807");
    EXPECT_EQ(strzero(std::numeric_limits<int64_t>::min(), 5), "*****");
    // The sign stays where the number put it.
    EXPECT_EQ(strzero(int64_t{-5}, 3), "0-5");
}

TEST(Strzero, Decimals) {
    struct Case {
        double number;
        int length, decimals;
        const char* expected;
    };
    const Case cases[] = {
        {12.5, 8, 2, "00012.50"}, {0.125, 5, 2, "00.13"},  // half away from zero
        {2.675, 6, 2, "002.68"},  {99.995, 5, 2, "*****"}, // rounds up into a sixth place
        {3.0, 4, 0, "0003"},      {1e300, 6, 2, "******"}, {0.004, 4, 2, "0.00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(strzero(c.number, c.length, c.decimals), c.expected) << c.number;

    EXPECT_EQ(strzeroScaled(123456, 2, 10, 2), "0001234.56");
    EXPECT_EQ(strzeroScaled(123456, 2, 6, 0), "001235");
    EXPECT_EQ(strzeroScaled(123449, 2, 6, 0), "001234");
    EXPECT_EQ(strzeroScaled(15, 0, 6, 2), "015.00");
    EXPECT_EQ(strzeroScaled(7, 2, 4, 2), "0.07");
}

TEST(Token, FieldsAndEdges) {
    struct Case {
        const char* text;
        int start, n;
        char sep;
        const char* expected;
    };
    const Case cases[] = {
        {"a,b,c", 1, 2, ',', "b"},
        {"a,b,c", 1, 1, ',', "a"},
        {"a,b,c", 1, 3, ',', "c"}, // the last field runs to the end
        {"a,b,c", 1, 4, ',', ""},  // past the last field
        {"a,b,c", 1, 0, ',', ""},
        {"a,b,", 1, 3, ',', ""}, // after a trailing separator
        {"a,,c", 1, 2, ',', ""}, // an empty middle field
        {"a,,c", 1, 3, ',', "c"},
        {"ab,cd,ef", 4, 1, ',', "cd"}, // counting from the start position
        {"ab,cd,ef", 3, 1, ',', ""},   // starting on a separator: first field is empty
        {"ab,cd,ef", 3, 2, ',', "cd"},
        {"ab,cd  ", 1, 2, ',', "cd"}, // trailing blanks ignored
        {"ab, cd ,ef", 1, 2, ',', " cd "},
        {"abc", 9, 1, ',', ""}, // start beyond the text
        {"", 1, 1, ',', ""},
        {"   ", 1, 1, ',', ""},
        {"abc", 1, 1, ';', "abc"},
        {"Árvíztűrő;tükör;fúrógép", 1, 2, ';', "tükör"},
        {"Árvíz;tükör", 3, 1, ';', "víz"}, // positions count characters, not bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" " << c.start << ' ' << c.n);
        EXPECT_EQ(token(c.text, c.start, c.n, c.sep), c.expected);
    }
}

TEST(CharacterClasses, NemszamAlfanumOepAlfanum) {
    struct Case {
        const char* text;
        bool nemszam, alfanum, oep_alfanum;
    };
    const Case cases[] = {
        {"", false, false, true},
        {"   ", false, false, false},
        {"12345", false, true, true},
        {"12345   ", false, true, false}, // padded field: oep_alfanum takes blanks as they are
        {" 12345", true, false, false},   // a leading blank is a character
        {"12a45", true, false, true},
        {"ABC123", true, true, true},
        {"AbC123", true, false, true},
        {"ÁBC", true, false, false}, // accented letters do not count
        {"AB-12", true, false, false},
        {"ABCDEFGH ", true, true, false}, // eight letters in a nine-character field
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << '"');
        EXPECT_EQ(nemszam(c.text), c.nemszam);
        EXPECT_EQ(alfanum(c.text), c.alfanum);
        EXPECT_EQ(oep_alfanum(c.text), c.oep_alfanum);
    }
}

TEST(Trimming, BlanksOnly) {
    EXPECT_EQ(trim("  a b  "), "a b");
    EXPECT_EQ(trimRight("\ta \n "), "\ta \n");
    EXPECT_TRUE(sameText("abc   ", "abc"));
    EXPECT_FALSE(sameText(" abc", "abc"));
    EXPECT_EQ(rightChars("D123456", 6), "123456");
    EXPECT_EQ(rightChars("12", 6), "12");
}

} // namespace
} // namespace wz::core
