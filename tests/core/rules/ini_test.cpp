#include "core/rules/ini.h"

#include "support/temp_dir_test.h"

#include <gtest/gtest.h>

#include <string>

namespace wz::core {
namespace {

TEST(Getini, FindsTheValue) {
    struct Case {
        std::string bytes;
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {"tbcd=I\r\n", "tbcd", "I"},
        {"TBCD=I\r\n", "tbcd", "I"},               // any letter case of the key
        {"x=1\r\nTbCd=n\r\ny=2\r\n", "tbcd", "n"}, // the value keeps its case
        {"tbcd=I\r\ntbcd=N\r\n", "tbcd", "I"},     // the first occurrence
        {"a=1\r\ntbcd= I \r\n", "tbcd", " I "},    // blanks kept
        {"a=1\r\ntbcd=I", "tbcd", "I"},            // last line without a line end
        {"tbcd=\r\n", "tbcd", ""},
        {"tbcd=I\nnext=2\n", "tbcd", "I"}, // LF-only lines
        {"a=1\r\n", "tbcd", ""},           // key missing
        {"tbcd I\r\n", "tbcd", ""},        // no "="
        {"", "tbcd", ""},
        {std::string("\0\xFF\x01tbcd=I\r\n\0\0", 14), "tbcd", "I"}, // binary around it
        {std::string(995, 'x') + "tbcd=I\r\n", "tbcd", ""},         // "=" beyond 1000 bytes
        {std::string(993, 'x') + "tbcd=IGEN\r\n", "tbcd", "IG"},    // cut at 1000 bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.substr(0, 40));
        EXPECT_EQ(getini(c.bytes, c.key), c.expected);
    }
}

using GetiniFile = wz::test::TempDirTest;

TEST_F(GetiniFile, ReadsTheFileOrGivesEmpty) {
    const auto ini = write("wzelbor.ini", "[x]\r\nTBCD=I\r\n");
    EXPECT_EQ(getiniFile(ini, "tbcd"), "I");
    EXPECT_EQ(getiniFile(dir() / "missing.ini", "tbcd"), "");
    EXPECT_EQ(getiniFile(dir(), "tbcd"), ""); // a directory is not a settings file
    const auto big = write("big.ini", std::string(999, ' ') + "tbcd=I\r\n");
    EXPECT_EQ(getiniFile(big, "tbcd"), "");
}

} // namespace
} // namespace wz::core
