/*
 * Runs commits over two real directories and stops, damages or races them, then compares the
 * contents of both directories with the fixture's before or after map. A hook that throws at a
 * named step ends a commit there, and recoverDirectory() then plays the part of the next user of
 * the directory. The step journal-synced is the dividing line: stopped earlier, a commit undoes
 * itself; stopped there or later, recovery finishes it. Because state() lists the files it finds,
 * a leftover journal or pointer fails a comparison just as wrong table bytes do.
 */
#include "core/store/io/journal.h"

#include "core/store/io/journal_format.h"
#include "core/store/store_error.h"
#include "journal_fixture.h"

#include <random>

namespace wz::store {
namespace {

using testing::Child;
using testing::CommitFixture;
using testing::FailingHooks;
using testing::readFile;
using testing::writeFile;

// Returns full paths in the unspecified order of directory_iterator, so a caller that takes the
// first one must check the count before.
std::vector<std::string> filesEndingIn(const std::string& dir, const std::string& suffix) {
    std::vector<std::string> found;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        const std::string p = e.path().string();
        if (p.size() > suffix.size() &&
            p.compare(p.size() - suffix.size(), suffix.size(), suffix) == 0)
            found.push_back(p);
    }
    return found;
}

TEST(JournalTest, CommitOverTwoDirectoriesAppliesEveryOpAndLeavesNoJournal) {
    CommitFixture fx;
    ASSERT_TRUE(fx.isBefore());
    fx.commit();
    EXPECT_EQ(fx.state(), fx.after);
}

TEST(JournalTest, RefusesOpsOutsideTheCommitsDirectories) {
    CommitFixture fx;
    const std::string elsewhere = fx.root.mkdir("elsewhere");
    // The valid ops stay in front of the bad one, so isBefore() below shows that the list is
    // refused before the first of them is applied.
    auto ops = fx.ops;
    ops.push_back({JournalOp::Kind::Write, elsewhere + "/X.DBF", 0, {1}, {}});
    try {
        commitWithJournal(fx.a, {fx.b}, ops);
        FAIL() << "no error";
    } catch (const StoreError& e) {
        EXPECT_EQ(e.code(), ErrorCode::Usage);
        EXPECT_EQ(e.file(), elsewhere + "/X.DBF");
    }
    // The other directory missing from the list is refused the same way.
    EXPECT_THROW(commitWithJournal(fx.a, {}, fx.ops), StoreError);
    EXPECT_TRUE(fx.isBefore());
    EXPECT_TRUE(testing::snapshot(elsewhere).empty());
}

TEST(JournalTest, FailureBeforeTheCommitPointLeavesEverythingAsBefore) {
    for (const char* at : {"journal-created", "pointer-written", "journal-written"}) {
        SCOPED_TRACE(at);
        CommitFixture fx;
        FailingHooks hooks(at);
        EXPECT_THROW(fx.commit(&hooks), std::runtime_error);
        EXPECT_EQ(fx.state(), fx.before); // journal and pointer files gone too
    }
}

TEST(JournalTest, FailureAfterTheCommitPointIsFinishedByRecoveryOfEitherDirectory) {
    // At op-applied the hook throws after the first of the seven ops; at ops-synced the ops are
    // done but the journal is still there.
    for (const char* at : {"journal-synced", "op-applied", "ops-synced"}) {
        for (bool fromOther : {false, true}) {
            SCOPED_TRACE(std::string(at) + (fromOther ? " recovered from the other directory"
                                                      : " recovered from the journal's"));
            CommitFixture fx;
            FailingHooks hooks(at);
            EXPECT_THROW(fx.commit(&hooks), std::runtime_error);
            // Holds for ops-synced too: the journal left behind is an extra entry in state(),
            // whatever the tables already contain.
            EXPECT_FALSE(fx.isAfter());
            // One directory is enough: its pointer leads to the journal and every other
            // directory's files.
            recoverDirectory(fromOther ? fx.b : fx.a);
            EXPECT_EQ(fx.state(), fx.after);
        }
    }
}

TEST(JournalTest, TornOrDamagedJournalIsDiscardedAndAnIntactOneReplayed) {
    CommitFixture fx(2'500'000); // the big write spans several replay chunks
    FailingHooks hooks("journal-synced");
    EXPECT_THROW(fx.commit(&hooks), std::runtime_error);
    const auto journals = filesEndingIn(fx.a, kJournalSuffix);
    const auto pointers = filesEndingIn(fx.b, kPointerSuffix);
    ASSERT_EQ(journals.size(), 1u);
    ASSERT_EQ(pointers.size(), 1u);
    const std::string journal = readFile(journals[0]);
    const std::string pointer = readFile(pointers[0]);

    struct Damage {
        const char* name;
        std::function<std::string(std::string)> apply;
        bool replayed;
    };
    // Half the journal's length falls inside the 2,500,000-byte payload, since the other writes
    // carry only 4 + 36 + 2048 + 50 + 500 = 2638 bytes.
    const Damage damages[] = {
        {"intact", [](std::string s) { return s; }, true},
        {"empty", [](std::string) { return std::string(); }, false},
        {"cut in the header", [](std::string s) { return s.substr(0, 10); }, false},
        {"cut in a payload", [](std::string s) { return s.substr(0, s.size() / 2); }, false},
        {"last byte missing", [](std::string s) { return s.substr(0, s.size() - 1); }, false},
        {"byte flipped in a payload", [](std::string s) { return s[s.size() / 2] ^= 1, s; }, false},
        {"byte flipped in a path", [](std::string s) { return s[40] ^= 0x20, s; }, false},
        {"checksum flipped", [](std::string s) { return s.back() ^= 1, s; }, false},
        {"byte appended", [](std::string s) { return s + 'x'; }, false},
        {"zeros", [](std::string s) { return std::string(s.size(), '\0'); }, false},
    };
    for (const auto& d : damages) {
        SCOPED_TRACE(d.name);
        // reset() deletes whatever is in both directories, so the journal and pointer must be
        // written after it.
        fx.reset();
        writeFile(journals[0], d.apply(journal));
        writeFile(pointers[0], pointer);
        recoverDirectory(fx.a);
        recoverDirectory(fx.b);
        // EXPECT_TRUE keeps a failure from printing file contents of several megabytes.
        EXPECT_TRUE(fx.state() == (d.replayed ? fx.after : fx.before));
    }
}

TEST(JournalTest, RecoveryRemovesGarbageAndStalePointers) {
    CommitFixture fx;
    std::mt19937 rng(7);
    std::string garbage(1000, '\0');
    for (char& c : garbage) c = char(rng());
    // Well formed, but directory a exists and holds no such journal, so there is nothing left to
    // finish.
    const auto stale = journal_format::encodePointer("../a/wz-1-1-0000000000000000.wzj");
    const auto unterminated = journal_format::encodePointer("../a/x.wzj");

    writeFile(fx.a + "/empty.wzj", "");
    writeFile(fx.a + "/garbage.wzj", garbage);
    writeFile(fx.b + "/garbage.wzp", garbage);
    writeFile(fx.b + "/empty.wzp", "");
    writeFile(fx.b + "/stale.wzp", std::string(stale.begin(), stale.end()));
    // Dropping the last byte makes a valid pointer an incomplete one.
    writeFile(fx.b + "/cut.wzp", std::string(unterminated.begin(), unterminated.end() - 1));
    recoverDirectory(fx.a);
    recoverDirectory(fx.b);
    // Equality with before means that all six planted files are gone and no table file was
    // touched.
    EXPECT_EQ(fx.state(), fx.before);
    EXPECT_NO_THROW(recoverDirectory(fx.root / "missing"));
}

TEST(JournalTest, PointerToAnUnreachableJournalIsKeptAndReported) {
    CommitFixture fx;
    // Unlike the stale pointer above, the directory itself is absent here, so recovery can't tell
    // whether a journal is waiting there; deleting the pointer could lose a commit.
    const auto p = journal_format::encodePointer("../unmounted/wz-1-1-0.wzj");
    writeFile(fx.b + "/w.wzp", std::string(p.begin(), p.end()));
    try {
        recoverDirectory(fx.b);
        FAIL() << "no error";
    } catch (const StoreError& e) {
        EXPECT_EQ(e.code(), ErrorCode::Io);
        EXPECT_EQ(e.file(), fx.b + "/w.wzp");
    }
    EXPECT_TRUE(std::filesystem::exists(fx.b + "/w.wzp"));
}

// A journal of a live writer is not touched: recovery waits, then finds the commit done.
TEST(JournalTest, RecoveryWaitsForALiveCommit) {
    CommitFixture fx;
    struct SlowHooks : CommitHooks {
        Child* self = nullptr;
        bool signalled = false;
        void step(const char* where) override {
            // Pauses once, after the first op; without the flag each later op would send another
            // 'S' and sleep again.
            if (std::string_view(where) != "op-applied" || signalled) return;
            signalled = true;
            self->send('S');
            ::usleep(300 * 1000);
        }
    };
    Child writer([&](Child& self) {
        SlowHooks hooks;
        hooks.self = &self;
        fx.commit(&hooks);
    });
    ASSERT_EQ(writer.receive(), 'S');
    EXPECT_FALSE(fx.isAfter());
    // Directory b has just the pointer, so this call must follow it to the journal in a and wait
    // there for the writer.
    recoverDirectory(fx.b);
    recoverDirectory(fx.a);
    // Exit code 0 shows that the writer got through its remaining ops undisturbed by the two
    // recoveries.
    EXPECT_EQ(writer.wait(), 0);
    EXPECT_EQ(fx.state(), fx.after);
}

TEST(JournalTest, EmptyCommitAndSameDirectoryTwice) {
    CommitFixture fx;
    // Directory a is both the journal's place and a listed one, and b appears under two spellings,
    // so comparing the path strings alone would not find the duplicate.
    commitWithJournal(fx.a, {fx.a, fx.b, fx.b + "/."}, {});
    EXPECT_EQ(fx.state(), fx.before);
    commitWithJournal(fx.a, {fx.a, fx.b, fx.b + "/."}, fx.ops);
    EXPECT_EQ(fx.state(), fx.after);
}

} // namespace
} // namespace wz::store
