// The numbering lock across processes: a writer killed after its commit point has let the lock
// go with its records not yet written, and the next holder reads the highest number only after
// that commit is finished.
#include "child_process.h"
#include "die_at_step.h"
#include "store_fixture.h"

#include "core/store/numbering_lock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace wz::store;
using wz::test::ChildProcess;
using wz::test::DieAtStep;
using wz::test::TempDir;

namespace {

class StepNames : public CommitHooks {
public:
    void step(const char* where) override { names.emplace_back(where); }
    std::vector<std::string> names;
};

// The highest number of the table in sorszam order, as a numbering writer reads it.
int highest(Table& t) {
    t.setOrder("sorszam");
    t.goBottom();
    return t.hasRecord() ? std::stoi(t.text("sorszam")) : 0;
}

// Appends the record numbered 4 under the lock and commits, the hooks watching the commit.
int addNumberFour(const std::string& path, CommitHooks* hooks) {
    Session s;
    Table& t = s.open(path, openOptions("t", "sorszam"));
    s.setCommitHooks(hooks);
    commitNumbered(s, t, [&] {
        t.appendBlank();
        t.replace("sorszam", wz::test::sorszam(highest(t) + 1));
        t.replace("nev", std::string("negyedik"));
    });
    return 0;
}

TEST(NumberingLock, TheNextHolderSeesACommitWhoseWriterDiedPastItsCommitPoint) {
    std::vector<std::string> steps;
    {
        TempDir dir;
        const std::string path = wz::test::makeHeaderTable(dir, "forg", 3);
        StepNames names;
        addNumberFour(path, &names);
        steps = names.names;
    }
    // A process dying once its journal is wholly written leaves a valid journal (only a power
    // loss could tear it before the sync): recovery finishes that commit.
    size_t written = 0;
    while (written < steps.size() && steps[written] != "journal-written") ++written;
    ASSERT_LT(written, steps.size());

    for (size_t n = 1; n <= steps.size(); ++n) {
        const bool committed = n > written;
        SCOPED_TRACE("killed at " + steps[n - 1] + " (step " + std::to_string(n) + ")");
        TempDir dir;
        const std::string path = wz::test::makeHeaderTable(dir, "forg", 3);
        // This workstation had the table open all along, so opening it recovers nothing.
        Session s;
        Table& t = s.open(path, openOptions("t", "sorszam"));
        ASSERT_EQ(highest(t), 3);
        {
            ChildProcess writer([&] {
                DieAtStep die{int(n)};
                return addNumberFour(path, &die);
            });
            ASSERT_EQ(writer.wait(), 42);
        }
        {
            NumberingLock lock(path);
            EXPECT_EQ(highest(t), committed ? 4 : 3);
            EXPECT_EQ(t.recordCount(), committed ? 4u : 3u);
        }
        EXPECT_TRUE(t.check().empty());
    }
}

TEST(NumberingLock, AFailingWriteRollsBackItsOwnLevelOnly) {
    TempDir dir;
    const std::string path = wz::test::makeHeaderTable(dir, "forg", 1);
    Session s;
    Table& t = s.open(path, openOptions("t", "sorszam"));
    s.begin();
    t.goTo(1);
    t.replace("nev", std::string("a hívó változtatása"));
    EXPECT_THROW(commitNumbered(s, t,
                                [&] {
                                    t.appendBlank();
                                    throw StoreError(ErrorCode::Io, path, "a lemez megtelt");
                                }),
                 StoreError);
    ASSERT_EQ(s.level(), 1);
    EXPECT_EQ(t.recordCount(), 1u);
    commitNumbered(s, t, [&] {
        t.appendBlank();
        t.replace("sorszam", wz::test::sorszam(2));
    });
    EXPECT_FALSE(s.inTransaction());
    Session other;
    Table& o = other.open(path, openOptions("o", "sorszam"));
    EXPECT_EQ(o.recordCount(), 2u);
    o.goTo(1);
    EXPECT_EQ(o.trimmed("nev"), "a hívó változtatása");
}

} // namespace
