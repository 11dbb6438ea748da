// The hand-off file of a secret: owner-only while held, gone when the hand-off ends, and when
// the process holding it is killed, removed by the next start only, never while it is held.
#include "core/platform/held_secret_file.h"

#include "core/platform/files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace wz::core {
namespace {

namespace fs = std::filesystem;

TEST(HeldSecretFile, OnlyItsOwnerReadsItAndItGoesWithTheHandOff) {
    test::TempDir dir;
    const fs::path file = dir / "ejelent.txt";
    writeFileBytes(file, "an earlier file");
    fs::permissions(file, fs::perms::all);
    {
        HeldSecretFile held(file, "jelszo\r");
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(readFileBytes(file), "jelszo\r");
        EXPECT_FALSE(removeAbandonedSecretFile(file)); // held: stays
        EXPECT_TRUE(fs::exists(file));
    }
    EXPECT_FALSE(fs::exists(file));
}

// A second process holds the file, as a running hand-off does, and is killed.
TEST(HeldSecretFile, AKilledHandOffLeavesItToTheNextStart) {
    test::TempDir dir;
    const fs::path file = dir / "ejelent.txt";
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(30);
        HeldSecretFile held(file, "jelszo\r");
        if (write(ready[1], "x", 1) != 1) _exit(1);
        for (;;) pause();
    }
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    EXPECT_FALSE(removeAbandonedSecretFile(file)) << "a live hand-off keeps its file";
    EXPECT_TRUE(fs::exists(file));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_TRUE(fs::exists(file)) << "the kill left it behind";
    EXPECT_TRUE(removeAbandonedSecretFile(file));
    EXPECT_FALSE(fs::exists(file));
    // a link put in its place is removed as a link, its target kept
    writeFileBytes(dir / "cel.txt", "kept");
    fs::create_symlink(dir / "cel.txt", file);
    EXPECT_TRUE(removeAbandonedSecretFile(file));
    EXPECT_FALSE(fs::exists(fs::symlink_status(file)));
    EXPECT_EQ(readFileBytes(dir / "cel.txt"), "kept");
    close(ready[0]);
    close(ready[1]);
}

} // namespace
} // namespace wz::core
