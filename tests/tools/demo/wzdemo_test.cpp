// The demo builder's command line, run as a program.
#ifdef WZDEMO_PATH
#include "core/store/session.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>

namespace wz::core {
namespace {

// Runs the builder through the shell with its output discarded and returns its exit code. The
// arguments are not quoted, so one string can hold several.
int run(const std::string& args) {
    std::string cmd = std::string(WZDEMO_PATH) + " " + args + " >/dev/null 2>&1";
    int status = std::system(cmd.c_str());
    // A status that is no normal exit becomes -1, which matches none of the codes 0, 1 and 2
    // expected below.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(WzdemoCommand, RefusesBadArgumentsWithoutWriting) {
    test::TempDir dir;
    const std::string d = dir.file("demo");
    const std::string cases[] = {
        "",
        "--seed 5",
        d + " --seed",
        d + " --seed x1",
        d + " --seed -3",
        d + " --products 1e3",
        d + " --bogus",
        d + " " + d + "2",
    };
    for (const std::string& args : cases) {
        // Exit code 2 means the command line was refused; a target that cannot be made gives 1 in
        // the next test.
        EXPECT_EQ(run(args), 2) << args;
        // The folder must still be missing even where it was named correctly before the bad
        // option, so arguments are checked before anything is written.
        EXPECT_FALSE(std::filesystem::exists(d)) << args;
    }
}

TEST(WzdemoCommand, WritesAnInstallation) {
    test::TempDir dir;
    ASSERT_EQ(run(dir.file("demo") + " --seed 3 --products 40"), 0);
    store::Session s;
    // 40 products as asked for, plus the 10 fixed records.
    EXPECT_EQ(s.open(dir.file("demo/DATA/micikkek.dbf")).recordCount(), 40u + 10u);
    EXPECT_TRUE(std::filesystem::exists(dir.file("demo/D654321/ceg.dbf")));
    // A main directory that cannot be made: a clear failure, not a crash.
    EXPECT_EQ(run(dir.file("demo/wzelbor.dbf/x")), 1);
}

#ifdef WZFORRAS_PATH
// The dearer fund source the demo's update server offers: the prices rise by the percentage,
// and each support follows its own rule from the new basis.
TEST(WzforrasCommand, SupportsFollowTheRaisedBasis) {
    test::TempDir dir;
    ASSERT_EQ(run(dir.file("demo") + " --seed 3 --products 200"), 0);
    // Raises prices by 10 percent with effect from 1 March 2025.
    const std::string cmd = std::string(WZFORRAS_PATH) + " " + dir.file("demo") + " " +
                            dir.file("uj") + " 10 20250301 >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    store::Session s;
    store::Table& before = s.open(dir.file("demo/DATA/micikkek.dbf"), store::openOptions("ELOTTE"));
    store::Table& after = s.open(dir.file("uj/micikkek.dbf"), store::openOptions("UTANA"));
    // The loop below walks both tables in step and tests only the first for its end, so they must
    // be equally long.
    ASSERT_EQ(before.recordCount(), after.recordCount());
    int percent = 0, fixed = 0;
    using store::Decimal;
    for (before.goTop(), after.goTop(); !before.eof(); before.skip(), after.skip()) {
        SCOPED_TRACE(before.trimmed("cikk"));
        const Decimal tbar = after.number("tbar");
        // Decimal(110, 2) is 1.10: a basis of 200.00 becomes 220.00, brought back to two decimals
        // after the multiplication.
        EXPECT_EQ(tbar, *(before.number("tbar") * Decimal(110, 2)).rescaled(2));
        EXPECT_EQ(after.date("erv"), store::Date(2025, 3, 1));
        const int64_t tbsz = before.number("tbsz").rescaled(0)->units();
        if (tbsz > 0) {
            ++percent;
            // With tbsz 90 the factor is 0.90, so a new basis of 220.00 gives a support of 198.00.
            EXPECT_EQ(after.number("tbft"), *(tbar * Decimal(tbsz, 2)).rescaled(2));
        } else if (before.number("tbft") > Decimal(0, 0)) {
            ++fixed; // a fixed support stays what it was
            EXPECT_EQ(after.number("tbft"), before.number("tbft"));
        }
        if (after.trimmed("r100") == "I") {
            EXPECT_EQ(after.number("r100ft"), tbar);
        }
        if (after.trimmed("r95") == "I") {
            EXPECT_EQ(after.number("r95ft"), *(tbar * Decimal(95, 2)).rescaled(2));
        }
    }
    // Shows that both kinds of support really occurred, as the checks in the loop depend on the
    // data.
    EXPECT_GT(percent, 50);
    EXPECT_GT(fixed, 0);
}
#endif

} // namespace
} // namespace wz::core
#endif
