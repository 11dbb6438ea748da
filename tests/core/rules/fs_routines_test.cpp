/*
 * Checks three file routines that report through small return values, with failures among them,
 * instead of exceptions. The fixture gives a temporary folder through dir() and fills it through
 * write(), so the cases run against real files.
 */
#include "core/rules/fs_routines.h"

#include "support/temp_dir_test.h"

#include <gtest/gtest.h>

#include <chrono>

namespace wz::core {
namespace {

namespace fs = std::filesystem;
using FsRoutines = wz::test::TempDirTest;

TEST_F(FsRoutines, DirmakeReportsExistingCreatedAndImpossible) {
    EXPECT_EQ(dirmake(dir()), 0);
    EXPECT_EQ(dirmake(dir() / "XLSTB"), 1);
    EXPECT_TRUE(fs::is_directory(dir() / "XLSTB"));
    EXPECT_EQ(dirmake(dir() / "XLSTB"), 0);
    // Under a file nothing can be created, whatever the user's rights.
    write("plain.txt", "x");
    EXPECT_EQ(dirmake(dir() / "plain.txt" / "sub"), -1);
    // A file under the wanted name is a failure, not an existing folder.
    EXPECT_EQ(dirmake(dir() / "plain.txt"), -1);
}

TEST_F(FsRoutines, FiletutiMatchesFilesOnly) {
    write("XTBFORG.DBF", "x");
    write("a1.txt", "x");
    fs::create_directories(dir() / "sub.dir");
    struct Case {
        const char* pattern;
        bool found;
    };
    const Case cases[] = {
        {"XTBFORG.DBF", true}, {"xtbforg.dbf", true}, // letter case ignored, as on Windows
        {"*.dbf", true},       {"XTB*", true},        {"x?bforg.*", true},
        {"*.*", true},         {"*", true},           {"a?.txt", true},
        {"a??.txt", false},    {"*.cdx", false},      {"missing.txt", false},
        {"sub.dir", false},    {"sub*", false}, // directories do not count
    };
    for (const Case& c : cases) EXPECT_EQ(filetuti(dir() / c.pattern), c.found) << c.pattern;
    // A missing folder is a plain no, not an error.
    EXPECT_FALSE(filetuti(dir() / "nodir" / "*.*"));
    EXPECT_FALSE(filetuti(fs::path()));
}

TEST_F(FsRoutines, DatokComparesModificationDays) {
    const auto older = write("older.7z", "x");
    const auto newer = write("newer.7z", "x");
    const auto now = fs::file_time_type::clock::now();
    // Set three days apart, the two files differ in calendar day at any hour of the run.
    fs::last_write_time(older, now - std::chrono::hours(24 * 3));
    fs::last_write_time(newer, now);
    EXPECT_EQ(datok(dir() / "missing", newer), 0);
    EXPECT_EQ(datok(newer, dir() / "missing"), 1);
    // A missing first file gives 0 whatever the second is; a missing second one counts as older,
    // hence the 1 above.
    EXPECT_EQ(datok(dir() / "missing", dir() / "missing2"), 0);
    EXPECT_EQ(datok(older, newer), -1);
    EXPECT_EQ(datok(newer, older), 1);
    EXPECT_EQ(datok(newer, newer), 1); // the same day is not earlier
    EXPECT_EQ(datok(dir(), newer), 0); // a directory is not a file
}

} // namespace
} // namespace wz::core
