// The ASCII and UTF-8 rules every layer's names, codes and fixed-width fields rely on.
#include "core/store/io/ascii.h"
#include "core/store/io/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace wz::store {
namespace {

TEST(AsciiCase, OnlyAsciiLettersChange) {
    struct Case {
        std::string in, lower, upper;
    };
    const Case cases[] = {
        {"Forg.DBF", "forg.dbf", "FORG.DBF"},
        {"cikk_01@[`{", "cikk_01@[`{", "CIKK_01@[`{"},    // neighbours of the letter ranges
        {"Árvíztűrő ÖT", "Árvíztűrő Öt", "ÁRVíZTűRő ÖT"}, // UTF-8 bytes kept as they are
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(asciiLower(c.in), c.lower) << c.in;
        EXPECT_EQ(asciiUpper(c.in), c.upper) << c.in;
    }
    // A byte above 0x7F never changes, whatever the locale would say.
    for (int b = 0x80; b <= 0xFF; ++b) {
        EXPECT_EQ(asciiLower(char(b)), char(b));
        EXPECT_EQ(asciiUpper(char(b)), char(b));
    }
}

TEST(AllDigits, DigitsOnlyAndNotEmpty) {
    struct Case {
        const char* in;
        bool digits;
    };
    const Case cases[] = {{"0123456789", true}, {"7", true},    {"", false},
                          {"12 ", false},       {" 12", false}, {"-1", false},
                          {"1.5", false},       {"١", false}, // a non-ASCII digit
                          {"12a", false}};
    for (const auto& c : cases) EXPECT_EQ(allDigits(c.in), c.digits) << c.in;
}

TEST(Utf8, LengthAndPrefixCountCharacters) {
    struct Case {
        std::string in;
        size_t n;
        std::string prefix;
    };
    const Case cases[] = {
        {"abc", 2, "ab"},       {"őrült", 1, "ő"}, // two bytes, one character
        {"Győző", 4, "Győz"},   {"€uró", 1, "€"},  // three bytes
        {"𝄞x", 1, "𝄞"},                            // four bytes
        {"rövid", 10, "rövid"},                    // shorter than asked: whole
        {"ékezet", 0, ""},      {"", 3, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8Prefix(c.in, c.n), c.prefix) << c.in;
        EXPECT_EQ(utf8Length(c.prefix), std::min(c.n, utf8Length(c.in))) << c.in;
    }
    EXPECT_EQ(utf8Length("Árvíztűrő tükörfúrógép"), 22u);
}

} // namespace
} // namespace wz::store
