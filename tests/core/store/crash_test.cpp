// A writer killed at any moment of a commit leaves every table and index either wholly
// before or wholly after that commit; the next open recovers. The writer runs in a real
// process that is killed with SIGKILL at random points, many times.
#include "child_process.h"
#include "die_at_step.h"
#include "run_program.h"
#include "store_fixture.h"

#include "core/store/io/journal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

using namespace wz::store;
using wz::test::ChildProcess;
using wz::test::DieAtStep;
using wz::test::TempDir;

namespace {

// Every commit bumps a counter record in the first table, appends three records to it and
// one record to a table in another directory: after any crash the counts must agree with
// the counter. A spill threshold of 0 puts every write of each commit into its spill file, and
// the transaction's changed record, appended records and tag keys into temporary files.
int writeForever(const std::string& main, const std::string& other, size_t spillThreshold) {
    Session s;
    s.setSpillThreshold(spillThreshold);
    Table& a = s.open(main, openOptions("a", "sorszam"));
    Table& b = s.open(other, openOptions("b"));
    for (;;) {
        s.begin();
        a.goTo(1);
        int n = int(a.number("sertek").units() / 100) + 1;
        a.replace("sertek", Decimal(int64_t(n) * 100, 2));
        a.replace("nev", "commit " + std::to_string(n));
        for (int k = 0; k < 3; ++k) {
            a.appendBlank();
            a.replace("sorszam", wz::test::sorszam(n * 10 + k));
            a.replace("orvos", std::to_string(n * 10 + k));
        }
        b.appendBlank();
        b.replace("nev", "commit " + std::to_string(n));
        s.commit();
    }
}

struct Counts {
    int counter;
    uint32_t mainRecords;
    uint32_t otherRecords;
};

Counts verify(const std::string& main, const std::string& other) {
    // The service tool's check first: it opens after the crash and recovers, as the next
    // workstation to open the table would.
    for (const auto& path : {main, other}) {
        auto r = wz::test::runProgram(WZDB_PATH, {"check", path});
        EXPECT_EQ(r.exitCode, 0) << r.out;
    }
    Session s;
    Table& a = s.open(main, openOptions("a", "sorszam"));
    Table& b = s.open(other, openOptions("b"));
    EXPECT_EQ(a.check(), std::vector<std::string>{});
    EXPECT_EQ(b.check(), std::vector<std::string>{});
    a.setOrder("");
    a.goTo(1);
    Counts c{int(a.number("sertek").units() / 100), a.recordCount(), b.recordCount()};
    if (c.counter > 0) {
        a.setOrder("sorszam");
        EXPECT_TRUE(a.seek(wz::test::sorszam(c.counter * 10 + 2))) << c.counter;
    }
    return c;
}

// The first table's record 1 is the commit counter, starting at zero.
std::string makeCounterTable(const TempDir& dir) {
    std::string path = wz::test::makeHeaderTable(dir, "forg", 1);
    Session s;
    Table& t = s.open(path);
    t.goTo(1);
    t.replace("sertek", Decimal(0, 2));
    return path;
}

} // namespace

TEST(Crash, WriterKilledAtRandomPointsLeavesBeforeOrAfter) {
    TempDir dir;
    std::filesystem::create_directory(dir.file("DATA"));
    std::string main = makeCounterTable(dir);
    std::string other = dir.file("DATA/napl.dbf");
    Session::createTable(other, wz::test::headerFields());

    std::mt19937 rng(12345);
    int last = 0;
    const int rounds = 40;
    for (int round = 0; round < rounds; ++round) {
        // Every other writer spills its commits' writes to a temporary file.
        const size_t spill = round % 2 ? 0 : size_t(64) << 20;
        ChildProcess writer([&] { return writeForever(main, other, spill); });
        // Mostly short lives; every fourth one long enough for commits on a slow machine.
        uint32_t span = round % 4 == 3 ? 300000 : 40000;
        std::this_thread::sleep_for(std::chrono::microseconds(2000 + rng() % span));
        writer.kill();
        writer.wait();
        Counts c = verify(main, other);
        EXPECT_GE(c.counter, last);
        EXPECT_EQ(c.mainRecords, uint32_t(1 + 3 * c.counter)) << "round " << round;
        EXPECT_EQ(c.otherRecords, uint32_t(c.counter)) << "round " << round;
        last = c.counter;
    }
    EXPECT_GT(last, 0) << "the writer never got a commit through";
}

TEST(Crash, WriterDyingAtEachStepOfACommit) {
    for (size_t spill : {size_t(64) << 20, size_t(0)}) {
        SCOPED_TRACE(spill ? "in memory" : "spilled");
        TempDir dir;
        std::filesystem::create_directory(dir.file("DATA"));
        std::string main = makeCounterTable(dir);
        std::string other = dir.file("DATA/napl.dbf");
        Session::createTable(other, wz::test::headerFields());
        int last = 0;
        for (int step = 1; step < 60; ++step) {
            ChildProcess writer([&] {
                Session s;
                DieAtStep hook(step);
                s.setCommitHooks(&hook);
                s.setSpillThreshold(spill);
                Table& a = s.open(main, openOptions("a"));
                Table& b = s.open(other, openOptions("b"));
                s.begin();
                a.goTo(1);
                int n = int(a.number("sertek").units() / 100) + 1;
                a.replace("sertek", Decimal(int64_t(n) * 100, 2));
                for (int k = 0; k < 3; ++k) {
                    a.appendBlank();
                    a.replace("sorszam", wz::test::sorszam(n * 10 + k));
                }
                b.appendBlank();
                s.commit();
                return 0; // the commit went through without reaching that step
            });
            int rc = writer.wait();
            Counts c = verify(main, other);
            EXPECT_EQ(c.mainRecords, uint32_t(1 + 3 * c.counter)) << "step " << step;
            EXPECT_EQ(c.otherRecords, uint32_t(c.counter)) << "step " << step;
            EXPECT_TRUE(c.counter == last || c.counter == last + 1) << "step " << step;
            last = c.counter;
            if (rc == 0) break; // every step has been tried
        }
    }
}
