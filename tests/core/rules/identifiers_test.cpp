#include "core/rules/identifiers.h"

#include <gtest/gtest.h>

namespace wz::core {
namespace {

TEST(Tajell, CheckDigitAndShape) {
    struct Case {
        const char* taj;
        bool ok;
    };
    const Case cases[] = {
        {"", true},
        {"         ", true},  // a blank field passes
        {"123456788", true},  // 3+14+9+28+15+42+21+56 = 188
        {"123456789", false}, // wrong check digit
        {"111111110", true},
        {"111111111", false},
        {"000000000", true},
        {"12345678", false},   // eight digits
        {"1234567880", false}, // ten digits
        {" 123456788", false}, // leading blank, nine digits after it
        {"123456788 ", true},  // a trailing blank is trimmed
        {"12345678A", false},
        {"1234 6788", false},
    };
    for (const Case& c : cases) EXPECT_EQ(tajell(c.taj), c.ok) << '"' << c.taj << '"';
}

TEST(Kvaziv, PrefixFollowsKind) {
    struct Case {
        const char* kind;
        const char* prefix;
    };
    const Case cases[] = {{"", "91"},   {"90", "90"},  {"91", "91"}, {"93", "93"},
                          {"98", "98"}, {"94", "97"},  {"99", "97"}, {"80", "97"},
                          {"9", "97"},  {"900", "97"}, {"  ", "91"}};
    for (const Case& c : cases) {
        const std::string id = kvaziv(c.kind, 0, "123456");
        EXPECT_EQ(id.substr(0, 2), c.prefix) << '"' << c.kind << '"';
        EXPECT_EQ(id.size(), 18u);
    }
}

TEST(Kvaziv, LayoutAndCheckDigit) {
    // prefix, "0", last four of the code, sequence in seven, county, "9", check digit.
    EXPECT_EQ(kvaziv("90", 0, "123456"), "900345600000011298");
    EXPECT_EQ(kvaziv("", 41, "020017"), "910001700000420293");
    EXPECT_EQ(kvaziv("97", 9999998, "123456"), "970345699999991291");
    // The check digit always matches the first 17, whatever the count.
    for (int n = 0; n < 200; n += 7) {
        const std::string id = kvaziv("90", n, "654321");
        ASSERT_EQ(id[17] - '0', kvazivCheckDigit(id.substr(0, 17))) << id;
    }
}

TEST(Kvaziv, SameCountSameIdentifier) {
    EXPECT_EQ(kvaziv("90", 3, "123456"), kvaziv("90", 3, "123456"));
    EXPECT_NE(kvaziv("90", 3, "123456"), kvaziv("90", 4, "123456"));
}

TEST(Pecslen, FifthCharacterDecides) {
    EXPECT_EQ(pecslen("1234012345678"), 5);
    for (char c = '1'; c <= '9'; ++c) {
        std::string id = "1234012345678";
        id[4] = c;
        EXPECT_EQ(pecslen(id), 6) << id;
    }
    EXPECT_EQ(pecslen("1234"), 5);
    EXPECT_EQ(pecslen(""), 5);
    EXPECT_EQ(pecslen("1234 "), 5); // a blank is below "0"
}

} // namespace
} // namespace wz::core
