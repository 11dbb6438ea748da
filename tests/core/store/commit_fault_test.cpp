// A commit whose I/O fails, through the real session and commit: the fault-injecting file
// system fails (or crashes at) each read, write and sync of one commit in turn. Every time
// the tables are found whole before or whole after the commit, and a retry never applies it
// twice: a failure past the commit point leaves the transaction committed and forgotten.
#include "child_process.h"
#include "store_fixture.h"

#include "core/store/io/fault_file.h"
#include "core/store/io/journal.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace wz::store;
using wz::test::ChildProcess;
using wz::test::TempDir;

namespace {

namespace fs = std::filesystem;

enum class State { Before, After, Neither };

const char* name(State s) {
    return s == State::Before ? "before" : s == State::After ? "after" : "neither";
}

// A prescription-like table with tags and, in another folder, one without: the commit
// changes a record, appends three records to the first and one to the second.
struct Tables {
    std::string dir, main, other;
    explicit Tables(std::string d)
        : dir(std::move(d)), main(dir + "/forg.dbf"), other(dir + "/DATA/napl.dbf") {}
};

void makeTemplate(const TempDir& tmp) {
    tmp.mkdir("template/DATA");
    Session::createTable(tmp.file("template/forg.dbf"), wz::test::headerFields(),
                         wz::test::headerTags());
    Session::createTable(tmp.file("template/DATA/napl.dbf"), wz::test::headerFields());
    Session s;
    Table& t = s.open(tmp.file("template/forg.dbf"));
    s.begin();
    for (int i = 1; i <= 3; ++i) {
        t.appendBlank();
        t.replace("sorszam", wz::test::sorszam(i));
        t.replace("sertek", Decimal(105, 2));
    }
    s.commit();
}

Tables freshCopy(const TempDir& tmp, const std::string& name) {
    fs::copy(tmp.file("template"), tmp.file(name), fs::copy_options::recursive);
    return Tables(tmp.file(name));
}

// Commits either keep their writes in memory or spill every one of them to a temporary file,
// whose writes and reads then fail or crash too; spilled, the transaction's changed record,
// appended records and tag keys wait in temporary files as well.
constexpr size_t kInMemory = size_t(64) << 20;
constexpr size_t kSpillAll = 0;

struct Open {
    Session s;
    Table* a;
    Table* b;
    explicit Open(const Tables& t, size_t spill = kInMemory) {
        s.setSpillThreshold(spill);
        a = &s.open(t.main, openOptions("a", "sorszam"));
        b = &s.open(t.other, openOptions("b"));
    }
    void change() {
        s.begin();
        a->goTo(1);
        a->replace("sertek", Decimal(99900, 2));
        a->replace("nev", std::string("változott"));
        for (int k = 0; k < 3; ++k) {
            a->appendBlank();
            a->replace("sorszam", wz::test::sorszam(100 + k));
        }
        b->appendBlank();
        b->replace("nev", std::string("napló"));
    }
};

// What the next workstation to open the tables finds (it recovers first).
State stateOf(const Tables& t) {
    ScopedFileSystem os(osFileSystem());
    Open o(t);
    EXPECT_EQ(o.a->check(), std::vector<std::string>{});
    EXPECT_EQ(o.b->check(), std::vector<std::string>{});
    o.a->setOrder("");
    o.a->goTo(1);
    const bool changed = o.a->number("sertek") == Decimal(99900, 2);
    const uint32_t na = o.a->recordCount(), nb = o.b->recordCount();
    o.a->setOrder("sorszam");
    int appended = 0;
    for (int k = 0; k < 3; ++k) appended += o.a->seek(wz::test::sorszam(100 + k)) ? 1 : 0;
    if (!changed && na == 3 && nb == 0 && appended == 0) return State::Before;
    if (changed && na == 6 && nb == 1 && appended == 3) {
        o.a->setOrder("");
        o.a->goTo(1);
        if (o.a->trimmed("nev") == "változott") return State::After;
    }
    return State::Neither;
}

struct Calls {
    FaultCounters before, after; // around the commit
};

Calls countCommitCalls(const TempDir& tmp, size_t spill) {
    Tables t = freshCopy(tmp, "dry" + std::to_string(spill));
    FaultInjector faults;
    ScopedFileSystem seam(faults);
    Open o(t, spill);
    o.change();
    Calls c;
    c.before = faults.counters();
    o.s.commit();
    c.after = faults.counters();
    return c;
}

struct Kind {
    const char* name;
    uint64_t FaultPlan::*plan;
    uint64_t FaultCounters::*count;
};
const Kind kKinds[] = {{"read", &FaultPlan::failRead, &FaultCounters::reads},
                       {"write", &FaultPlan::failWrite, &FaultCounters::writes},
                       {"sync", &FaultPlan::failSync, &FaultCounters::syncs}};

// The k-th call of that kind inside the commit fails (or crashes).
FaultPlan planAt(const Kind& kind, const Calls& calls, uint64_t k) {
    FaultPlan plan;
    plan.*kind.plan = calls.before.*kind.count + k;
    return plan;
}

} // namespace

TEST(CommitFault, EachFailingCallLeavesBeforeOrAfterAndARetryNeverDuplicates) {
    TempDir tmp;
    makeTemplate(tmp);
    int run = 0, committedFailures = 0, openFailures = 0;
    for (size_t spill : {kInMemory, kSpillAll}) {
        SCOPED_TRACE(spill == kSpillAll ? "spilled" : "in memory");
        const Calls calls = countCommitCalls(tmp, spill);
        for (const Kind& kind : kKinds) {
            const uint64_t n = calls.after.*kind.count - calls.before.*kind.count;
            ASSERT_GT(n, 0u) << kind.name;
            // sticky: the disk stays full (or gone) for this session after the first failure.
            for (bool sticky : {false, true}) {
                if (sticky && kind.plan == &FaultPlan::failRead) continue;
                for (uint64_t k = 1; k <= n; ++k) {
                    SCOPED_TRACE(std::string(kind.name) + " " + std::to_string(k) +
                                 (sticky ? " sticky" : ""));
                    Tables t = freshCopy(tmp, "run" + std::to_string(++run));
                    State expected = State::After;
                    {
                        FaultPlan plan = planAt(kind, calls, k);
                        plan.sticky = sticky;
                        FaultInjector faults(plan);
                        ScopedFileSystem seam(faults);
                        Open o(t, spill);
                        o.change();
                        bool committed = false;
                        try {
                            o.s.commit();
                        } catch (const StoreError& e) {
                            committed = e.code() == ErrorCode::Committed;
                            if (committed) {
                                EXPECT_NE(std::string(e.what()).find(kCommittedNote),
                                          std::string::npos);
                                ++committedFailures;
                            } else {
                                ++openFailures;
                            }
                            EXPECT_EQ(o.s.inTransaction(), !committed) << e.what();
                        }
                        const State between = stateOf(t);
                        EXPECT_NE(between, State::Neither) << name(between);
                        if (committed) {
                            EXPECT_EQ(between, State::After);
                        }
                        if (o.s.inTransaction()) {
                            if (sticky) {
                                o.s.rollback();
                                expected = State::Before;
                            } else {
                                o.s.commit();
                            }
                        } else {
                            // A second commit has nothing left to write.
                            try {
                                o.s.commit();
                                ADD_FAILURE() << "a second commit went through";
                            } catch (const StoreError& e) {
                                EXPECT_EQ(e.code(), ErrorCode::Transaction);
                            }
                        }
                    }
                    const State final = stateOf(t);
                    EXPECT_EQ(final, expected) << name(final);
                }
            }
        }
    }
    // Both sides of the commit point were reached.
    EXPECT_GT(committedFailures, 0);
    EXPECT_GT(openFailures, 0);
}

TEST(CommitFault, CrashAtEachWriteAndSyncLeavesBeforeOrAfter) {
    TempDir tmp;
    makeTemplate(tmp);
    int run = 0;
    for (size_t spill : {kInMemory, kSpillAll}) {
        SCOPED_TRACE(spill == kSpillAll ? "spilled" : "in memory");
        const Calls calls = countCommitCalls(tmp, spill);
        for (const Kind& kind : kKinds) {
            if (kind.plan == &FaultPlan::failRead) continue;
            const uint64_t n = calls.after.*kind.count - calls.before.*kind.count;
            int afters = 0;
            for (uint64_t k = 1; k <= n; ++k) {
                SCOPED_TRACE(std::string(kind.name) + " " + std::to_string(k));
                Tables t = freshCopy(tmp, "crash" + std::to_string(++run));
                ChildProcess writer([&] {
                    FaultPlan plan = planAt(kind, calls, k);
                    plan.crash = true;
                    FaultInjector faults(plan);
                    ScopedFileSystem seam(faults);
                    Open o(t, spill);
                    o.change();
                    o.s.commit();
                    return 0;
                });
                EXPECT_NE(writer.wait(), 0) << "the commit did not reach that call";
                const State s = stateOf(t);
                EXPECT_NE(s, State::Neither) << name(s);
                afters += s == State::After ? 1 : 0;
            }
            // The last calls lie past the commit point.
            EXPECT_GT(afters, 0) << kind.name;
        }
    }
}
