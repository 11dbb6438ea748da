// Lock conflicts are tested against a real second process and against a second handle in
// this process: our locks belong to the open file, so both must conflict alike.
#include "core/store/io/table_locks.h"

#include "core/store/store_error.h"
#include "io_test_support.h"

#include <sstream>

namespace wz::store {
namespace {

using testing::Child;
using testing::TempDir;

// Runs one line of the little peer protocol ("open S", "open X", "release", "lock 7",
// "unlock 7", "write", "unwrite") against locks and says whether it was granted.
bool runCommand(TableLocks& locks, const std::string& line) {
    // A verb without an argument leaves arg empty, which is fine for release, write and unwrite.
    std::istringstream in(line);
    std::string verb, arg;
    in >> verb >> arg;
    if (verb == "open") return locks.acquireOpen(arg == "X");
    // Verbs that have no refusal answer true through the comma operator; for "write" the answer
    // comes only once lockWrite() has returned.
    if (verb == "release") return locks.releaseOpen(), true;
    if (verb == "lock") return locks.tryLockRecord(uint32_t(std::stoul(arg)));
    if (verb == "unlock") return locks.unlockRecord(uint32_t(std::stoul(arg))), true;
    if (verb == "write") return locks.lockWrite(), true;
    if (verb == "unwrite") return locks.unlockWrite(), true;
    throw std::runtime_error("unknown command " + line);
}

// The other user of the table.
class Peer {
public:
    virtual ~Peer() = default;
    virtual bool run(const std::string& command) = 0;
};

// Opens the path a second time in this process. The separate open file is what makes its locks
// conflict with the test's own.
class HandlePeer : public Peer {
public:
    explicit HandlePeer(const std::string& path)
        : file_(openOsFile(path, OpenMode::ReadWrite)), locks_(*file_) {}
    bool run(const std::string& command) override { return runCommand(locks_, command); }

private:
    // Must stay above locks_, which is built from *file_ and has to be destroyed before it.
    std::unique_ptr<File> file_;
    TableLocks locks_;
};

// Runs the same commands in a child process, one reply for each command, so when run() returns the
// child has already taken, released or been refused the lock.
class ProcessPeer : public Peer {
public:
    explicit ProcessPeer(const std::string& path)
        : child_([path](Child& self) {
              // Opened inside the child so that the open file, and with it the locks, belongs to
              // that process alone.
              auto file = openOsFile(path, OpenMode::ReadWrite);
              TableLocks locks(*file);
              // An empty line ends the loop; the locks object then goes before the file it uses.
              for (std::string line = self.receiveLine(); !line.empty(); line = self.receiveLine())
                  self.send(runCommand(locks, line) ? '1' : '0');
          }) {}
    bool run(const std::string& command) override {
        child_.send(command);
        const char reply = child_.receive();
        // Without this check a dead peer would look like a refused lock, and the tests that expect
        // a refusal would pass.
        if (reply != '0' && reply != '1') throw std::runtime_error("peer process died");
        return reply == '1';
    }

private:
    Child child_;
};

enum class PeerKind { Process, Handle };

class TableLocksTest : public ::testing::TestWithParam<PeerKind> {
protected:
    void SetUp() override {
        path_ = dir_ / "table.dbf";
        testing::writeFile(path_, std::string(100, 'x'));
        file_ = openOsFile(path_, OpenMode::ReadWrite);
        mine_ = std::make_unique<TableLocks>(*file_);
        if (GetParam() == PeerKind::Process)
            peer_ = std::make_unique<ProcessPeer>(path_);
        else
            peer_ = std::make_unique<HandlePeer>(path_);
    }

    // Members are destroyed from the bottom up: the peer goes first, then mine_ before the file it
    // refers to, and the directory last.
    TempDir dir_;
    std::string path_;
    std::unique_ptr<File> file_;
    std::unique_ptr<TableLocks> mine_;
    std::unique_ptr<Peer> peer_;
};

struct OpenCase {
    bool firstExclusive;
    bool secondExclusive;
    bool secondGranted;
};

// Two shared opens are the one pair that can coexist.
constexpr OpenCase kOpenCases[] = {
    {false, false, true},
    {false, true, false},
    {true, false, false},
    {true, true, false},
};

TEST_P(TableLocksTest, OpenConflictsBothWays) {
    for (const auto& c : kOpenCases) {
        SCOPED_TRACE(::testing::Message() << "first " << (c.firstExclusive ? "X" : "S")
                                          << ", second " << (c.secondExclusive ? "X" : "S"));
        // Peer first, then this user.
        ASSERT_TRUE(peer_->run(c.firstExclusive ? "open X" : "open S"));
        EXPECT_EQ(mine_->acquireOpen(c.secondExclusive), c.secondGranted);
        EXPECT_EQ(mine_->holdsOpen(), c.secondGranted);
        // Also called when the open was refused, so releasing an open that isn't held must do no
        // harm; the peer's release below relies on the same.
        mine_->releaseOpen();
        peer_->run("release");
        // This user first, then the peer.
        ASSERT_TRUE(mine_->acquireOpen(c.firstExclusive));
        EXPECT_EQ(peer_->run(c.secondExclusive ? "open X" : "open S"), c.secondGranted);
        peer_->run("release");
        mine_->releaseOpen();
    }
}

TEST_P(TableLocksTest, UpgradeToExclusiveWaitsForTheOtherSharedUserToLeave) {
    ASSERT_TRUE(mine_->acquireOpen(false));
    ASSERT_TRUE(peer_->run("open S"));
    EXPECT_FALSE(mine_->acquireOpen(true));
    // The refused upgrade keeps the shared open: the peer still cannot go exclusive.
    EXPECT_TRUE(mine_->holdsOpen());
    EXPECT_FALSE(mine_->holdsExclusive());
    peer_->run("release");
    // My shared open survived the refused upgrade, so it still blocks the peer; with the peer's
    // own open released, nothing blocks mine on the next line.
    EXPECT_FALSE(peer_->run("open X"));
    EXPECT_TRUE(mine_->acquireOpen(true));
    EXPECT_FALSE(peer_->run("open S"));
    // And back to shared lets the peer share again.
    EXPECT_TRUE(mine_->acquireOpen(false));
    EXPECT_TRUE(peer_->run("open S"));
}

TEST_P(TableLocksTest, RecordLocksOfTheOtherUserAreReportedNotWaitedFor) {
    ASSERT_TRUE(mine_->acquireOpen(false));
    ASSERT_TRUE(peer_->run("open S"));
    ASSERT_TRUE(peer_->run("lock 3"));
    ASSERT_TRUE(peer_->run("lock 7"));

    EXPECT_FALSE(mine_->tryLockRecord(3));
    EXPECT_FALSE(mine_->tryLockRecord(7));
    EXPECT_TRUE(mine_->tryLockRecord(5));
    EXPECT_TRUE(mine_->tryLockRecord(4));
    EXPECT_TRUE(mine_->tryLockRecord(5)); // already mine
    EXPECT_FALSE(mine_->holdsRecord(3));
    // The refused 3 and 7 must not be listed, and 5, granted twice, is listed once.
    EXPECT_EQ(mine_->heldRecords(), (std::set<uint32_t>{4, 5}));
    EXPECT_FALSE(peer_->run("lock 5"));

    peer_->run("unlock 3");
    EXPECT_TRUE(mine_->tryLockRecord(3));
    // The peer unlocked 3 alone, so its lock on 7 has to be still in force.
    EXPECT_FALSE(mine_->tryLockRecord(7));

    // Frees 3, 4 and 5. Record 5 was requested twice but needs a single unlock, as the peer's
    // "lock 5" below shows.
    mine_->unlockAllRecords();
    EXPECT_TRUE(mine_->heldRecords().empty());
    EXPECT_TRUE(peer_->run("lock 3"));
    EXPECT_TRUE(peer_->run("lock 5"));
}

TEST_P(TableLocksTest, RecordLocksReachTheLastRecordNumberAndDoNotTouchTheOpenLock) {
    // 4294967295 is UINT32_MAX, so the peer and the next line ask for the same record.
    ASSERT_TRUE(peer_->run("lock 4294967295"));
    EXPECT_FALSE(mine_->tryLockRecord(UINT32_MAX));
    EXPECT_TRUE(mine_->tryLockRecord(1));
    // Record locks of both users leave the open lock free for an exclusive opener.
    EXPECT_TRUE(mine_->acquireOpen(true));
    // Record numbers start at 1, so 0 is a usage error that throws, not a refusal that returns
    // false.
    EXPECT_THROW(mine_->tryLockRecord(0), StoreError);
}

INSTANTIATE_TEST_SUITE_P(, TableLocksTest, ::testing::Values(PeerKind::Process, PeerKind::Handle),
                         [](const auto& p) {
                             // These become part of the test names, so they must differ and hold
                             // only letters, digits and underscores.
                             return p.param == PeerKind::Process ? "OtherProcess" : "OtherHandle";
                         });

// For tests that script the second process themselves, killing it or timing it, which the
// command-and-reply peer can't do.
class TableLocksProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = dir_ / "table.dbf";
        testing::writeFile(path_, std::string(100, 'x'));
    }
    TempDir dir_;
    std::string path_;
};

TEST_F(TableLocksProcessTest, LocksVanishWhenTheHolderIsKilled) {
    Child holder([this](Child& self) {
        auto file = openOsFile(path_, OpenMode::ReadWrite);
        TableLocks locks(*file);
        if (!locks.acquireOpen(true) || !locks.tryLockRecord(1) || !locks.tryLockRecord(2))
            throw std::runtime_error("holder could not lock");
        locks.lockWrite();
        // Sent after the last lock is taken, so the refusals the parent expects can't be checked
        // too early.
        self.send('H');
        self.receive(); // killed while waiting here
    });
    ASSERT_EQ(holder.receive(), 'H');

    auto file = openOsFile(path_, OpenMode::ReadWrite);
    TableLocks mine(*file);
    EXPECT_FALSE(mine.acquireOpen(false));
    EXPECT_FALSE(mine.tryLockRecord(1));

    holder.kill9();
    // wait() reports death by signal as the negative signal number. Waiting here also makes sure
    // the process has ended, and its files are closed, before the locks are tried again.
    EXPECT_EQ(holder.wait(), -SIGKILL);
    EXPECT_TRUE(mine.acquireOpen(true));
    EXPECT_TRUE(mine.tryLockRecord(1));
    EXPECT_TRUE(mine.tryLockRecord(2));
    mine.lockWrite(); // would hang if the write lock survived
    EXPECT_TRUE(mine.holdsWrite());
}

TEST_F(TableLocksProcessTest, WriteLockIsWaitedFor) {
    Child writer([this](Child& self) {
        auto file = openOsFile(path_, OpenMode::ReadWrite);
        TableLocks locks(*file);
        locks.lockWrite();
        self.send('W');
        self.receive(); // the parent is about to wait
        ::usleep(100 * 1000);
        self.send('R'); // sent before the release: the parent must see it once it got the lock
        locks.unlockWrite();
        // Keeps the writer alive until 'Q', so the parent gets the lock through unlockWrite() and
        // not through the process ending.
        self.receive();
    });
    ASSERT_EQ(writer.receive(), 'W');
    auto file = openOsFile(path_, OpenMode::ReadWrite);
    TableLocks mine(*file);
    // Sent once the file is open here, so the writer's 100 ms pause covers little more than the
    // call to lockWrite().
    writer.send('G');
    mine.lockWrite();
    // Had lockWrite() returned without waiting, the writer would still be in its pause and 'R' not
    // yet sent.
    EXPECT_TRUE(writer.hasPending());
    EXPECT_EQ(writer.receive(), 'R');
    writer.send('Q');
    EXPECT_EQ(writer.wait(), 0);
}

} // namespace
} // namespace wz::store
