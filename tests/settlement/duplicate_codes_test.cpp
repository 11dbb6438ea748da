// The codes a run has settled: every one found again with the serial number that used it
// first, across the table's growth and the storage blocks, and nothing found that was not
// added.
#include "settlement/duplicate_codes.h"

#include <gtest/gtest.h>

#include <string>

namespace wz::settlement {
namespace {

std::string code(int i) {
    std::string s = std::to_string(i);
    return "1234567890" + std::string(8 - s.size(), '0') + s;
}

std::string serial(int i) {
    std::string s = std::to_string(i);
    return std::string(6 - std::min<size_t>(6, s.size()), ' ') + s;
}

TEST(DuplicateCodes, FindsEveryCodeOfAMonthWithItsFirstSerialNumber) {
    DuplicateCodes codes;
    constexpr int kCodes = 200000; // past many growths and storage blocks
    for (int i = 0; i < kCodes; ++i) {
        ASSERT_FALSE(codes.find(code(i))) << i;
        codes.add(code(i), serial(i));
    }
    for (int i = 0; i < kCodes; i += 7) codes.add(code(i), "999999"); // a later use keeps the first
    EXPECT_EQ(codes.size(), size_t(kCodes));
    for (int i = 0; i < kCodes; ++i) {
        const auto found = codes.find(code(i));
        ASSERT_TRUE(found) << i;
        EXPECT_EQ(*found, serial(i)) << i;
    }
    EXPECT_FALSE(codes.find(code(kCodes)));
    EXPECT_FALSE(codes.find("1234567890"));
}

TEST(DuplicateCodes, ComparesCodesTrimmedAndKeepsTheSerialAsStored) {
    struct Case {
        const char* added;
        const char* looked;
        bool found;
    } cases[] = {
        {"123456789012000001", "123456789012000001", true},
        {"  123456789012000001 ", "123456789012000001", true},
        {"123456789012000001", " 123456789012000001  ", true},
        {"123456789012000001", "12345678901200000", false},
        {"", "", true},
        {"   ", "", true},
        {"A", "a", false},
    };
    for (const Case& c : cases) {
        DuplicateCodes codes;
        codes.add(c.added, "     7");
        const auto found = codes.find(c.looked);
        EXPECT_EQ(found.has_value(), c.found) << '"' << c.added << "\" / \"" << c.looked << '"';
        if (found) {
            EXPECT_EQ(*found, "     7");
        }
    }
    DuplicateCodes codes;
    codes.add("1", "2");
    codes.clear();
    EXPECT_FALSE(codes.find("1"));
    codes.add("1", "3");
    EXPECT_EQ(codes.find("1").value_or(""), "3");
}

} // namespace
} // namespace wz::settlement
