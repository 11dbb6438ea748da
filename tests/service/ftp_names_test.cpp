/*
 * Checks the helpers that turn FTP file names, periods and typed folders into decisions or
 * finished names. Each test calls one helper directly with literal texts, so no server and no
 * directory on disk is needed. Table-driven tests print the input after a failed comparison, which
 * tells which row broke.
 */
#include "service/ftp_names.h"

#include <gtest/gtest.h>

namespace wz::service {
namespace {

// The digits must fill six places: 240010 fits, while 24_uj and 24001 have five and 2400100 has
// seven. The name starting with x has the right total length, but its fixed part is shifted by
// one.
TEST(FtpNames, PatternTakesOneCharacterPerQuestionMarkWhateverTheCase) {
    struct Case {
        const char* name;
        bool matches;
    } cases[] = {
        {"wzelbor_240010.exe", true},  {"WZELBOR_240010.EXE", true},
        {"wzelbor_24_uj.exe", false},  {"wzelbor_2400100.exe", false},
        {"wzelbor_24001.exe", false},  {"wzelbor_240010.zip", false},
        {"xwzelbor_24001.exe", false}, {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(matchesPattern(c.name, kProgramPattern), c.matches) << c.name;
}

// Earlier dots don't count, as a.b.wzelbor_240007.exe shows. With fewer than four characters
// before the dot, or no dot, the result is empty.
TEST(FtpNames, VersionIsTheFourCharactersBeforeTheLastDot) {
    EXPECT_EQ(programVersion("wzelbor_240010.exe"), "0010");
    EXPECT_EQ(programVersion("a.b.wzelbor_240007.exe"), "0007");
    EXPECT_EQ(programVersion("abc.exe"), "");
    EXPECT_EQ(programVersion("noextension"), "");
}

// Equal width makes text order agree with number order. An equal version isn't newer, and
// kNoVersion sorts below 0001.
TEST(FtpNames, VersionsCompareAsFourCharacterTexts) {
    EXPECT_TRUE(isNewerVersion("0010", "0009"));
    EXPECT_TRUE(isNewerVersion("0001", std::string(kNoVersion)));
    EXPECT_FALSE(isNewerVersion("0010", "0010"));
    EXPECT_FALSE(isNewerVersion("0007", "0010"));
}

// Month 13 passes, since the limit is 80 and not 12.
TEST(FtpNames, PeriodRefusesYearsBefore23AndMonthsAbove80) {
    struct Case {
        const char* period;
        bool accepted;
    } cases[] = {
        {"24/03", true}, {"23/01", true},  {"22/12", false}, {"24/13", true},
        {"24/80", true}, {"24/81", false}, {"", false},      {"  /  ", false},
    };
    for (const Case& c : cases) EXPECT_EQ(periodAccepted(c.period), c.accepted) << c.period;
}

TEST(FtpNames, ArchiveNameJoinsTheTrimmedFileSettingYearAndMonth) {
    EXPECT_EQ(sourceArchiveName(" micikkek ", "24/03"), "micikkek_24_03.zip");
    EXPECT_EQ(sourceArchiveName("forras", "25/13"), "forras_25_13.zip");
}

// A trailing comma, plus or backslash is replaced by the slash, but an underscore inside the name
// stays.
TEST(FtpNames, TargetFolderEndsInOneSeparator) {
    struct Case {
        const char* typed;
        const char* folder;
    } cases[] = {
        {"/tmp/le", "/tmp/le/"},  {"/tmp/le,", "/tmp/le/"},  {" /tmp/le/ ", "/tmp/le/"},
        {"/tmp/le+", "/tmp/le/"}, {"/tmp/le\\", "/tmp/le/"}, {"/tmp/le_x", "/tmp/le_x/"},
    };
    for (const Case& c : cases) EXPECT_EQ(targetFolder(c.typed), c.folder) << c.typed;
}

} // namespace
} // namespace wz::service
