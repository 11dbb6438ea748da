// Sharing between workstations, tested with real second processes: exclusive against shared
// opening both ways, record locks reported and never waited for, and concurrent appends that
// never overwrite each other or lose an index entry.
#include "child_process.h"
#include "store_fixture.h"

#include <gtest/gtest.h>

#include <set>
#include <unistd.h>

using namespace wz::store;
using wz::test::ChildProcess;
using wz::test::TempDir;

namespace {

// The child opens the table as asked, tells the parent, and holds it until killed.
int holdOpen(const std::string& path, bool exclusive, uint32_t lockRecno = 0) {
    Session s;
    OpenOptions o;
    o.exclusive = exclusive;
    Table& t = s.open(path, o);
    if (lockRecno && !t.lockRecord(lockRecno)) return 3;
    ChildProcess::notifyParent();
    for (;;) ::pause();
}

ErrorCode openError(const std::string& path, bool exclusive) {
    try {
        Session s;
        OpenOptions o;
        o.exclusive = exclusive;
        s.open(path, o);
    } catch (const StoreError& e) {
        return e.code();
    }
    return ErrorCode::Usage; // stands for "opened"
}

} // namespace

TEST(Sharing, ExclusiveAndSharedOpeningAcrossProcesses) {
    TempDir dir;
    std::string path = wz::test::makeHeaderTable(dir, "forg", 3);
    struct Case {
        bool childExclusive;
        bool parentExclusive;
        bool parentOpens;
    } cases[] = {
        {false, false, true}, // shared with shared
        {false, true, false}, // exclusive while another has it open
        {true, false, false}, // shared while another has it exclusively
        {true, true, false},
    };
    for (const auto& c : cases) {
        ChildProcess child([&] { return holdOpen(path, c.childExclusive); });
        ASSERT_TRUE(child.waitReady());
        ErrorCode e = openError(path, c.parentExclusive);
        if (c.parentOpens)
            EXPECT_EQ(e, ErrorCode::Usage);
        else
            EXPECT_EQ(e, ErrorCode::InUse);
        child.kill();
        child.wait();
        // The holder is gone: its locks went with it.
        EXPECT_EQ(openError(path, true), ErrorCode::Usage);
    }
}

TEST(Sharing, ExclusiveAgainstASecondHandleInTheSameProcess) {
    TempDir dir;
    std::string path = wz::test::makeHeaderTable(dir, "forg", 1);
    Session a;
    a.open(path);
    EXPECT_EQ(openError(path, true), ErrorCode::InUse);
}

TEST(Sharing, RecordLocksAreReportedNotWaitedFor) {
    TempDir dir;
    std::string path = wz::test::makeHeaderTable(dir, "forg", 5);
    ChildProcess child([&] { return holdOpen(path, false, 2); });
    ASSERT_TRUE(child.waitReady());
    Session s;
    Table& t = s.open(path);
    EXPECT_FALSE(t.lockRecord(2));
    // Several records of one table may be held at once.
    EXPECT_TRUE(t.lockRecord(1));
    EXPECT_TRUE(t.lockRecord(3));
    EXPECT_TRUE(t.lockRecord(5));
    t.unlockAll();
    child.kill();
    child.wait();
    EXPECT_TRUE(t.lockRecord(2));
}

TEST(Sharing, TwoWritersAppendingConcurrentlyLoseNothing) {
    TempDir dir;
    std::string path = wz::test::makeHeaderTable(dir, "forgtet", 0);
    constexpr int kEach = 10000;
    auto writer = [&](int who) {
        return [&, who] {
            Session s;
            Table& t = s.open(path);
            // Mostly in transactions of 50, some on their own.
            for (int i = 0; i < kEach;) {
                bool batch = i % 1000 != 0;
                if (batch) s.begin();
                int n = batch ? std::min(50, kEach - i) : 1;
                for (int k = 0; k < n; ++k, ++i) {
                    t.appendBlank();
                    t.replace("orvos", std::to_string(who) + "-" + std::to_string(i));
                    t.replace("nev", std::string(who == 1 ? "első író" : "második író"));
                }
                if (batch) s.commit();
            }
            return 0;
        };
    };
    ChildProcess a(writer(1));
    ChildProcess b(writer(2));
    EXPECT_EQ(a.wait(), 0);
    EXPECT_EQ(b.wait(), 0);

    Session s;
    Table& t = s.open(path, openOptions("", "orvos"));
    EXPECT_EQ(t.recordCount(), uint32_t(2 * kEach));
    EXPECT_TRUE(t.check().empty());
    std::set<std::string> seen;
    for (t.goTop(); !t.eof(); t.skip()) seen.insert(t.trimmed("orvos"));
    EXPECT_EQ(seen.size(), size_t(2 * kEach));
    EXPECT_TRUE(t.seek(std::string("1-9999")));
    EXPECT_TRUE(t.seek(std::string("2-0")));
}
