// Scratch files: nameless in TMPDIR once open, and those that a killed process left between
// creating and unlinking one are removed, while a running process's are kept.
#include "io_test_support.h"

#include "core/store/io/temp_files.h"

#include <cstdlib>

namespace wz::store::testing {
namespace {

class InTmpDir {
public:
    explicit InTmpDir(const std::string& dir) {
        if (const char* old = std::getenv("TMPDIR")) old_ = old;
        ::setenv("TMPDIR", dir.c_str(), 1);
    }
    ~InTmpDir() {
        if (old_.empty())
            ::unsetenv("TMPDIR");
        else
            ::setenv("TMPDIR", old_.c_str(), 1);
    }

private:
    std::string old_;
};

// A process id that runs no process: a child that has exited and been waited for.
pid_t deadPid() {
    const pid_t p = ::fork();
    if (p == 0) ::_exit(0);
    ::waitpid(p, nullptr, 0);
    return p;
}

TEST(ScratchFile, HasNoNameAndSweepsOnlyTheDeadProcessesLeftovers) {
    TempDir dir;
    InTmpDir tmp(dir.path());
    const std::string dead = dir.file("wz-probe-" + std::to_string(deadPid()) + "-1.tmp");
    const std::string alive = dir.file("wz-probe-" + std::to_string(::getppid()) + "-1.tmp");
    const std::string other = dir.file("wz-other-" + std::to_string(deadPid()) + "-1.tmp");
    for (const auto& p : {dead, alive, other}) writeFile(p, "x");

    auto f = openScratchFile("probe");
    const std::vector<uint8_t> bytes = bytesOf("run bytes");
    f->writeAt(0, bytes);
    std::vector<uint8_t> back(bytes.size());
    EXPECT_EQ(f->readAt(0, back), bytes.size());
    EXPECT_EQ(back, bytes);

    EXPECT_FALSE(std::filesystem::exists(dead));
    EXPECT_TRUE(std::filesystem::exists(alive));
    EXPECT_TRUE(std::filesystem::exists(other)); // another kind's file is left alone
    size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 2u); // the open scratch file is not among them
}

} // namespace
} // namespace wz::store::testing
