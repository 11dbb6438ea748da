/*
 * Checks the values a run starts with and the small rules that derive paths, captions and flags
 * from them. Most of the helpers are plain functions from strings or dates to a result, so they
 * are tested without files; applyPathAll is different in that it changes a RunState in place.
 * Organisation directories are the common thread: a "D" followed by a code decides the search
 * path, the data directory, the caption and the default choice.
 */
#include "core/rules/run_state.h"

#include "core/rules/crypt.h"

#include <gtest/gtest.h>

namespace wz::core {
namespace {

// A string rather than the bare character: adding a char to a literal such as "/inst/wz" would
// move the pointer instead of joining text.
const std::string S(1, kDirSep);

TEST(RunState, InitialValues) {
    // The directory goes in with a trailing separator and the drive in lower case; fokonyvtar and
    // kurdir must lose the separator and aktdrv must become "C:".
    const RunState s = initialRunState("/inst/wz" + S, Date(2024, 12, 30), "c:");
    EXPECT_EQ(s.verzio, "v6.01 I (2024.12.30)");
    EXPECT_EQ(s.oepver, "QZ17");
    EXPECT_EQ(s.swver, "04.00");
    EXPECT_EQ(s.fejlec, "Zelbor - VORA dovaruravud ozozired v6.01 I (2024.12.30)");
    EXPECT_EQ(s.fokonyvtar, "/inst/wz");
    EXPECT_EQ(s.kurdir, "/inst/wz");
    EXPECT_EQ(s.aktdrv, "C:");
    EXPECT_EQ(s.sysdat, Date(2024, 12, 30));
    EXPECT_TRUE(s.uresdat.empty());
    EXPECT_EQ(s.crlf, "\r\n");
    EXPECT_EQ(s.err_ret, 0);
    EXPECT_FALSE(s.archiveMode());
    EXPECT_FALSE(s.j_fejl);
}

TEST(RunState, MarkerAndSettings) {
    // The year is the first four characters of the marker; a shorter marker is returned as it is.
    EXPECT_EQ(arhivevFromMarker("2023 archivum\r\n"), "2023");
    EXPECT_EQ(arhivevFromMarker("20"), "20");
    EXPECT_TRUE(tbcdFromIni("I"));
    EXPECT_TRUE(tbcdFromIni("I  "));
    EXPECT_FALSE(tbcdFromIni("N"));
    EXPECT_FALSE(tbcdFromIni(""));
    EXPECT_FALSE(tbcdFromIni("i"));
    EXPECT_FALSE(tbcdFromIni("IGEN"));
}

TEST(RunState, Pecset6) {
    const Date today(2024, 12, 30);
    // An empty date counts as already reached, and the day itself is included; only a later date
    // gives false.
    EXPECT_TRUE(pecset6For(Date{}, today));
    EXPECT_TRUE(pecset6For(Date(2024, 12, 30), today));
    EXPECT_TRUE(pecset6For(Date(2020, 1, 1), today));
    EXPECT_FALSE(pecset6For(Date(2024, 12, 31), today));
}

TEST(RunState, SearchPath) {
    const char* tail = ";FORMS;LIB;DATA;REPORTS;PROGS;MENU";
    EXPECT_EQ(path_all("d123456"), std::string(";D123456") + tail);
    // Only the last directory name counts, upper-cased, with either kind of slash and with a
    // trailing one ignored.
    EXPECT_EQ(path_all("C:\\wz\\D123456\\"), std::string(";D123456") + tail);
    EXPECT_EQ(path_all("/inst/wz/d654321/"), std::string(";D654321") + tail);
    // An empty directory leaves its place empty, so the result starts with two semicolons.
    EXPECT_EQ(path_all(""), std::string(";") + tail);
    RunState s;
    s.aktualis = "/inst/wz/D123456";
    applyPathAll(s);
    EXPECT_EQ(s.aktualis, std::string(";D123456") + tail);
}

TEST(RunState, DirectoriesWithTrailingSeparator) {
    EXPECT_EQ(aktdataFor("/inst/wz", "D123456"), "/inst/wz" + S + "D123456" + S);
    EXPECT_EQ(tbPathFor("/inst/wz"), "/inst/wz" + S + "tbfelad" + S);
    const std::string aktdata = aktdataFor("/inst/wz", "D123456");
    // The code of the directory's name: the "D" + code directory.
    EXPECT_EQ(tbutvFor("123456", "D123456", "/inst/wz", aktdata), "/inst/wz" + S + "D123456" + S);
    // The code is compared with the end of the directory name, so "X123456" matches too, yet the
    // result is built with "D".
    EXPECT_EQ(tbutvFor("123456", "X123456", "/inst/wz", aktdata), "/inst/wz" + S + "D123456" + S);
    // Another code: the current organisation directory.
    EXPECT_EQ(tbutvFor("654321", "D123456", "/inst/wz", aktdata), aktdata);
    EXPECT_EQ(tbutvFor("", "D123456", "/inst/wz", aktdata), aktdata);
}

TEST(RunState, CaptionOnlyForTheMatchingOrganisation) {
    EXPECT_TRUE(isCurrentOrganisation(crypt("123456"), "D123456"));
    // Trailing blanks from padded fields must not prevent a match on either side.
    EXPECT_TRUE(isCurrentOrganisation(crypt("123456") + "  ", "D123456 "));
    EXPECT_FALSE(isCurrentOrganisation(crypt("654321"), "D123456"));
    EXPECT_FALSE(isCurrentOrganisation("123456", "D123456")); // stored unscrambled
    // Two empty values are equal as text but must not count as a match.
    EXPECT_FALSE(isCurrentOrganisation("", ""));
    // The name loses its blanks on both sides and the town its trailing ones, leaving a single
    // blank between them.
    EXPECT_EQ(organisationCaption("Zelbor - X", "123456", "  Minta Kft  ", "Budapest   "),
              "Zelbor - X  ( TB kód - 123456 )  Minta Kft Budapest");
}

TEST(RunState, OrganisationDirectories) {
    struct Case {
        const char* name;
        bool listed, organisation;
    };
    // The two answers differ on purpose: DATA, DOKU and a lone "D" are listed but are not
    // organisations, and a name with an extension is neither.
    const Case cases[] = {
        {"D123456", true, true},   {"d123456", true, true}, {"DATA", true, false},
        {"data", true, false},     {"DOKU", true, false},   {"D12.bak", false, false},
        {"X123456", false, false}, {"D", true, false},      {"", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isDEntry(c.name), c.listed) << c.name;
        EXPECT_EQ(isOrganisationDir(c.name), c.organisation) << c.name;
    }
    EXPECT_EQ(defaultAktdir({"D123456", "DATA"}), "D123456");
    EXPECT_EQ(defaultAktdir({"DATA", "D123456"}), "D123456");
    // DATA is skipped in any letter case, but the choice is not limited to organisation
    // directories, as DOKU shows.
    EXPECT_EQ(defaultAktdir({"data", "DOKU"}), "DOKU");
    EXPECT_EQ(defaultAktdir({"DATA"}), "");
    EXPECT_EQ(defaultAktdir({}), "");
}

} // namespace
} // namespace wz::core
