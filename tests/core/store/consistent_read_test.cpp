// Readers in other processes see a commit whole or not at all. A writer moves amounts between
// records (and renames them, so they move in the tag's order) keeping the total constant;
// readers summing the table never see another total: one natural-order walk of a small table
// on its own, walks of a larger table in natural and in tag order inside a consistent read.
#include "child_process.h"
#include "store_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <unistd.h>

using namespace wz::store;
using wz::test::ChildProcess;
using wz::test::TempDir;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSmall = 100; // read ahead in one go
constexpr int kLarge = 700; // several read-ahead blocks

int64_t total(Table& t, int& records) {
    int64_t sum = 0;
    records = 0;
    for (t.goTop(); !t.eof(); t.skip()) {
        sum += t.number("sertek").units();
        ++records;
    }
    return sum;
}

int64_t totalOf(const std::string& path) {
    Session s;
    Table& t = s.open(path);
    int n = 0;
    return total(t, n);
}

int moveAmounts(const std::string& small, const std::string& large, Clock::time_point until) {
    Session s;
    Table& a = s.open(small, openOptions("a"));
    Table& b = s.open(large, openOptions("b"));
    std::mt19937 rng{static_cast<uint32_t>(::getpid())};
    int commits = 0;
    while (Clock::now() < until) {
        s.begin();
        for (auto [t, n] : {std::pair{&a, kSmall}, {&b, kLarge}}) {
            uint32_t from = uint32_t(rng() % uint32_t(n)) + 1;
            uint32_t to = uint32_t(rng() % uint32_t(n)) + 1;
            int64_t amount = int64_t(rng() % 5000);
            t->goTo(from);
            t->replace("sertek", Decimal(t->number("sertek").units() - amount, 2));
            t->replace("orvos", std::to_string(rng()));
            t->goTo(to);
            t->replace("sertek", Decimal(t->number("sertek").units() + amount, 2));
        }
        s.commit();
        ++commits;
    }
    return commits > 0 ? 0 : 2;
}

// 0: every total right; 1: a wrong total or a record missed or seen twice; 2: no walks.
int sumAgain(const std::string& small, const std::string& large, int64_t smallTotal,
             int64_t largeTotal, Clock::time_point until) {
    Session s;
    Table& a = s.open(small, openOptions("a"));
    Table& b = s.open(large, openOptions("b", "orvos"));
    int walks = 0;
    while (Clock::now() < until) {
        int n = 0;
        if (total(a, n) != smallTotal || n != kSmall) return 1;
        {
            Table::ConsistentRead whole(b);
            b.setOrder("orvos");
            if (total(b, n) != largeTotal || n != kLarge) return 1;
            b.setOrder("");
            if (total(b, n) != largeTotal || n != kLarge) return 1;
        }
        ++walks;
        ::usleep(200);
    }
    return walks > 0 ? 0 : 2;
}

} // namespace

TEST(ConsistentRead, ReadersNeverSeeHalfACommit) {
    TempDir dir;
    const std::string small = wz::test::makeHeaderTable(dir, "kicsi", kSmall);
    const std::string large = wz::test::makeHeaderTable(dir, "nagy", kLarge);
    const int64_t smallTotal = totalOf(small), largeTotal = totalOf(large);
    const auto until = Clock::now() + std::chrono::milliseconds(1500);
    ChildProcess writer([&] { return moveAmounts(small, large, until); });
    ChildProcess reader1([&] { return sumAgain(small, large, smallTotal, largeTotal, until); });
    ChildProcess reader2([&] { return sumAgain(small, large, smallTotal, largeTotal, until); });
    EXPECT_EQ(writer.wait(), 0);
    EXPECT_EQ(reader1.wait(), 0);
    EXPECT_EQ(reader2.wait(), 0);
    EXPECT_EQ(totalOf(small), smallTotal);
    EXPECT_EQ(totalOf(large), largeTotal);
}

// A consistent read held by this session does not stop its own commit.
TEST(ConsistentRead, OwnCommitInsideAConsistentRead) {
    TempDir dir;
    const std::string path = wz::test::makeHeaderTable(dir, "forg", 3);
    Session s;
    Table& t = s.open(path);
    Table::ConsistentRead whole(t);
    t.goTo(2);
    t.replace("nev", std::string("közben"));
    t.goTo(2);
    EXPECT_EQ(t.trimmed("nev"), "közben");
    Session other;
    Table& o = other.open(path);
    o.goTo(2);
    EXPECT_EQ(o.trimmed("nev"), "közben");
}
