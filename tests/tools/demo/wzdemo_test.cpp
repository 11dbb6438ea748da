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

// The shell's exit code, which is the program's own, or -1 when it did not exit normally. args is
// joined in unquoted, so blanks split it into separate arguments.
int run(const std::string& args) {
    std::string cmd = std::string(WZDEMO_PATH) + " " + args + " >/dev/null 2>&1";
    int status = std::system(cmd.c_str());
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
        EXPECT_EQ(run(args), 2) << args;
        // d is shared by the cases, so one that wrote something would also fail those after it.
        EXPECT_FALSE(std::filesystem::exists(d)) << args;
    }
}

TEST(WzdemoCommand, WritesAnInstallation) {
    test::TempDir dir;
    ASSERT_EQ(run(dir.file("demo") + " --seed 3 --products 40"), 0);
    store::Session s;
    // The fund master holds ten rows beyond the products asked for: 40 give 50.
    EXPECT_EQ(s.open(dir.file("demo/DATA/micikkek.dbf")).recordCount(), 40u + 10u);
    EXPECT_TRUE(std::filesystem::exists(dir.file("demo/D654321/ceg.dbf")));
    // A main directory that cannot be made: a clear failure, not a crash.
    EXPECT_EQ(run(dir.file("demo/wzelbor.dbf/x")), 1);
}

} // namespace
} // namespace wz::core
#endif
