#include "core/rules/ini.h"

#include "core/error/error.h"
#include "core/store/io/whole_file.h"
#include "core/store/store_error.h"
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

TEST(Setini, SetsTheValueGetiniThenReads) {
    struct Case {
        std::string bytes;
        const char* key;
        const char* value;
        std::string expected;
    };
    const std::string long990(990, 'x');
    const Case cases[] = {
        {"", "kulcs", "ab12", "kulcs=ab12\r\n"},
        {"tbcd=N\r\n", "kulcs", "ab12", "tbcd=N\r\nkulcs=ab12\r\n"},
        {"tbcd=N", "kulcs", "ab12", "tbcd=N\r\nkulcs=ab12\r\n"}, // last line had no end
        {"tbcd=N\r\nKULCS=old\r\nx=1\r\n", "kulcs", "new", "tbcd=N\r\nKULCS=new\r\nx=1\r\n"},
        {"kulcs=\r\nkulcs=2\r\n", "kulcs", "1", "kulcs=1\r\nkulcs=2\r\n"}, // the first one
        {"kulcs=old", "kulcs", "", "kulcs="},
        {"a=1\nkulcs=old\nb=2\n", "kulcs", "v", "a=1\nkulcs=v\nb=2\n"}, // LF-only lines kept
        // Where the end of the new line would lie beyond what getini reads, it goes on top.
        {long990, "kulcs", "ab12", "kulcs=ab12\r\n" + long990},
        {long990 + "kulcs=1\r\n", "kulcs", "ab123", "kulcs=ab123\r\n" + long990 + "kulcs=1\r\n"},
        {long990 + "kulcs=1\r\n", "kulcs", "ab12", long990 + "kulcs=ab12\r\n"}, // just fits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.substr(0, 40));
        const std::string out = setini(c.bytes, c.key, c.value);
        EXPECT_EQ(out, c.expected);
        EXPECT_EQ(getini(out, c.key), c.value);
    }
    for (auto [key, value] : {std::pair{"", "1"}, {"a=b", "1"}, {"a\r\nb", "1"}, {"a", "1\r\nb=2"}})
        EXPECT_THROW(setini("", key, value), Error) << key;
}

using SetiniFile = wz::test::TempDirTest;

TEST_F(SetiniFile, ReplacesTheFileAndKeepsTheRest) {
    const auto ini = write("wzelbor.ini", "tbcd=I\r\n");
    setiniFile(ini, "kulcs", "ab12");
    EXPECT_EQ(getiniFile(ini, "tbcd"), "I");
    EXPECT_EQ(getiniFile(ini, "kulcs"), "ab12");
    setiniFile(dir() / "new.ini", "kulcs", "1");
    EXPECT_EQ(getiniFile(dir() / "new.ini", "kulcs"), "1");
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir())) files += e.is_regular_file();
    EXPECT_EQ(files, 2u); // no temporary file left
}

TEST_F(SetiniFile, UnreadableOrUnwritableFileIsAnIoErrorAndNothingIsLost) {
    // A folder where the settings file should be cannot be read, and stays a folder.
    std::filesystem::create_directory(dir() / "folder.ini");
    EXPECT_THROW(setiniFile(dir() / "folder.ini", "kulcs", "1"), store::StoreError);
    EXPECT_TRUE(std::filesystem::is_directory(dir() / "folder.ini"));
    EXPECT_THROW(setiniFile(dir() / "missing" / "wzelbor.ini", "kulcs", "1"), store::StoreError);
    EXPECT_FALSE(std::filesystem::exists(dir() / "missing"));
    // A write that fails half way leaves the settings as they were.
    const auto ini = write("wzelbor.ini", "tbcd=I\r\n");
    std::filesystem::create_directory(store::wholeFileTemporary(ini.string()));
    EXPECT_THROW(setiniFile(ini, "kulcs", "1"), store::StoreError);
    EXPECT_EQ(getiniFile(ini, "tbcd"), "I");
    EXPECT_EQ(getiniFile(ini, "kulcs"), "");
}

} // namespace
} // namespace wz::core
