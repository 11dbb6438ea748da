/*
 * Starts real programs and judges them by what they leave behind: an exit code, or a file in the
 * test's temporary folder. With waiting, the result carries the exit code; without it, the test
 * polls for a file the child makes as its last act. The commands need a POSIX shell at /bin/sh.
 */
#include "core/platform/process.h"

#include "core/platform/files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace wz::core {
namespace {

namespace fs = std::filesystem;

TEST(Process, WaitingGivesTheExitCode) {
    EXPECT_EQ(startProgram("/bin/sh", {"-c", "exit 3"}, true).exitCode, 3);
    EXPECT_EQ(startProgram("sh", {"-c", "exit 0"}, true).exitCode, 0) << "found on the PATH";
}

TEST(Process, ArgumentsArriveAsTheyAreInTheWorkFolder) {
    test::TempDir dir;
    // Blanks, quotes and shell characters would be split or run by a shell.
    const std::string odd = "a b;c $(rm -rf x) 'q' \"é\"";
    // After -c and its script, sh takes the next argument as $0, so the extra "sh" fills that
    // place and the odd text arrives as $1.
    const auto run =
        startProgram("/bin/sh", {"-c", "printf %s \"$1\" > out.txt", "sh", odd}, true, dir.path());
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(readFileBytes(fs::path(dir.path()) / "out.txt"), odd);
}

TEST(Process, AProgramThatCannotStartIsReported) {
    test::TempDir dir;
    EXPECT_FALSE(startProgram(fs::path(dir.path()) / "createcd", {}, true).started);
    // Here the missing work folder alone makes the start fail.
    EXPECT_FALSE(startProgram("/bin/true", {}, true, fs::path(dir.path()) / "missing").started);
}

TEST(Process, WithoutWaitingItReturnsWhileTheProgramRuns) {
    test::TempDir dir;
    const fs::path done = fs::path(dir.path()) / "done";
    const auto run =
        startProgram("/bin/sh", {"-c", "sleep 0.3; : > \"$1\"", "sh", done.string()}, false);
    ASSERT_TRUE(run.started);
    // Holds as long as the call returns well inside the child's 0.3 second sleep.
    EXPECT_FALSE(fs::exists(done));
    for (int i = 0; i < 100 && !fs::exists(done); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(fs::exists(done));
}

TEST(Process, ADocumentOpensWithTheDesktopsOpener) {
    test::TempDir dir;
    // A stand-in opener first on the PATH records what it was asked to open.
    const fs::path opener = fs::path(dir.path()) / "xdg-open";
    const fs::path seen = fs::path(dir.path()) / "seen";
    // The script writes under a .tmp name and then renames it, so the wait below cannot see a
    // half-written file.
    writeFileBytes(opener, "#!/bin/sh\nprintf %s \"$1\" > \"" + seen.string() + ".tmp\" && mv \"" +
                               seen.string() + ".tmp\" \"" + seen.string() + "\"\n");
    fs::permissions(opener, fs::perms::owner_all);
    const std::string path = dir.path() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "");
    ::setenv("PATH", path.c_str(), 1);

    ASSERT_TRUE(openDocument("/docs/Kézikönyv 2024.pdf"));
    for (int i = 0; i < 100 && !fs::exists(seen); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(readFileBytes(seen), "/docs/Kézikönyv 2024.pdf");
}

} // namespace
} // namespace wz::core
