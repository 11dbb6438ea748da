// A writer killed at any moment of a commit (or of a recovery) leaves every file wholly
// before or wholly after the commit once the directories are recovered.
#include "core/store/io/journal.h"

#include "journal_fixture.h"

#include <chrono>
#include <random>
#include <set>

namespace wz::store {
namespace {

using testing::Child;
using testing::CommitFixture;

constexpr int kCrashed = 42;

// Dies at the n-th step, telling the parent where.
class CrashingHooks : public CommitHooks {
public:
    CrashingHooks(Child& self, int n) : self_(self), n_(n) {}
    void step(const char* where) override {
        if (++count_ != n_) return;
        self_.send(std::string(where));
        ::_exit(kCrashed);
    }

private:
    Child& self_;
    int n_;
    int count_ = 0;
};

// Runs body in a child that crashes at its n-th step; returns the step, or "" when the child
// got through without reaching it.
std::string crashAtStep(int n, const std::function<void(CommitHooks*)>& body) {
    Child child([&](Child& self) {
        CrashingHooks hooks(self, n);
        body(&hooks);
    });
    const std::string where = child.receiveLine();
    const int rc = child.wait();
    if (rc == 0) return "";
    EXPECT_EQ(rc, kCrashed) << "the child failed otherwise";
    return where;
}

enum class RecoverFirst { JournalDir, OtherDir };

class JournalCrashTest : public ::testing::TestWithParam<RecoverFirst> {
protected:
    void recoverBoth(const CommitFixture& fx) {
        const bool other = GetParam() == RecoverFirst::OtherDir;
        recoverDirectory(other ? fx.b : fx.a);
        recoverDirectory(other ? fx.a : fx.b);
    }
};

TEST_P(JournalCrashTest, CrashAtEveryStepOfTheCommit) {
    CommitFixture fx;
    const std::set<std::string> beforeCommitPoint = {"journal-created", "pointer-written"};
    std::set<std::string> seen;
    int n = 1;
    for (;; ++n) {
        fx.reset();
        const std::string where = crashAtStep(n, [&](CommitHooks* h) { fx.commit(h); });
        if (where.empty()) break;
        SCOPED_TRACE("crashed at step " + std::to_string(n) + ", " + where);
        seen.insert(where);
        recoverBoth(fx);
        if (beforeCommitPoint.count(where))
            EXPECT_EQ(fx.state(), fx.before);
        else if (where == "journal-written")
            // Complete but not yet synced: a killed process leaves it in the page cache, so
            // either outcome is right.
            EXPECT_TRUE(fx.isBefore() || fx.isAfter());
        else
            EXPECT_EQ(fx.state(), fx.after);
    }
    EXPECT_EQ(seen, (std::set<std::string>{"journal-created", "pointer-written", "journal-written",
                                           "journal-synced", "op-applied", "ops-synced",
                                           "pointers-deleted", "journal-deleted"}));
    EXPECT_EQ(fx.state(), fx.after); // the last child committed without crashing
}

TEST_P(JournalCrashTest, CrashDuringRecoveryIsRecoveredAgain) {
    CommitFixture fx;
    for (int n = 1;; ++n) {
        fx.reset();
        // Dies after applying two ops of the commit.
        ASSERT_EQ(crashAtStep(7, [&](CommitHooks* h) { fx.commit(h); }), "op-applied");
        const bool other = GetParam() == RecoverFirst::OtherDir;
        const std::string where =
            crashAtStep(n, [&](CommitHooks* h) { recoverDirectory(other ? fx.b : fx.a, h); });
        SCOPED_TRACE("recovery crashed at " + where);
        recoverBoth(fx);
        EXPECT_EQ(fx.state(), fx.after);
        if (where.empty()) break;
    }
}

TEST_P(JournalCrashTest, KilledAtRandomMoments) {
    CommitFixture fx(1 << 20);
    // How long one commit takes here, to spread the kills over it.
    const auto start = std::chrono::steady_clock::now();
    {
        Child writer([&](Child&) { fx.commit(); });
        ASSERT_EQ(writer.wait(), 0);
    }
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::steady_clock::now() - start)
                          .count();
    ASSERT_EQ(fx.state() == fx.after, true);

    std::mt19937 rng(GetParam() == RecoverFirst::OtherDir ? 11 : 13);
    std::uniform_int_distribution<long> delay(0, took + took / 4);
    int before = 0, after = 0;
    for (int i = 0; i < 20; ++i) {
        fx.reset();
        Child writer([&](Child& self) {
            self.send('G');
            fx.commit();
        });
        ASSERT_EQ(writer.receive(), 'G');
        ::usleep(useconds_t(delay(rng)));
        writer.kill9();
        writer.wait();
        recoverBoth(fx);
        const bool isBefore = fx.isBefore(), isAfter = !isBefore && fx.isAfter();
        EXPECT_TRUE(isBefore || isAfter) << "kill " << i;
        before += isBefore;
        after += isAfter;
    }
    RecordProperty("before", before);
    RecordProperty("after", after);
}

INSTANTIATE_TEST_SUITE_P(, JournalCrashTest,
                         ::testing::Values(RecoverFirst::JournalDir, RecoverFirst::OtherDir),
                         [](const auto& p) {
                             return p.param == RecoverFirst::OtherDir ? "RecoverOtherDirFirst"
                                                                      : "RecoverJournalDirFirst";
                         });

} // namespace
} // namespace wz::store
