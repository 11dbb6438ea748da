// A pack, zap or structure change killed at any moment leaves the table with all its records
// as they were or as the change made them, and with its tags; the next exclusive open removes
// the temporary files the killed process left. The table lies outside the tag catalog, so its
// tags live only in its own index file. Real processes, killed with SIGKILL.
#include "child_process.h"
#include "die_at_step.h"
#include "run_program.h"
#include "store_fixture.h"

#include "core/store/io/journal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>

using namespace wz::store;
using wz::test::ChildProcess;
using wz::test::DieAtStep;
using wz::test::TempDir;
namespace fs = std::filesystem;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr int kDefaultKills = 24;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr int kDefaultKills = 24;
#else
constexpr int kDefaultKills = 120;
#endif
#else
constexpr int kDefaultKills = 120;
#endif

// WZ_MAINTENANCE_KILLS overrides the number of kills (a slow machine, a longer soak).
int killCount() {
    if (const char* v = std::getenv("WZ_MAINTENANCE_KILLS"); v && std::atoi(v) > 0)
        return std::atoi(v);
    return kDefaultKills;
}

constexpr int kRows = 6000;

const std::vector<std::string> kTags = {"datum", "nev", "orvos", "sorszam"};

struct Operation {
    const char* what;
    void (*run)(Table&);
};

const Operation kOperations[] = {
    {"pack", [](Table& t) { t.pack(); }},
    {"zap", [](Table& t) { t.zap(); }},
    {"add a field",
     [](Table& t) {
         t.addField({"ENGSZAM", 'C', 25});
     }},
    {"widen a field", [](Table& t) { t.widenField("nev", 40); }},
};

// napl: the header fields, every third record deleted, the visible ones numbered 1..
struct Fixture {
    TempDir dir;
    std::string path = dir.file("napl.dbf");
    std::string cdx = dir.file("napl.cdx");
    std::string saved = dir.mkdir("saved");
    std::vector<std::string> visible; // sorszam of the live records in record order
    Fixture() {
        Session::createTable(path, wz::test::headerFields(), wz::test::headerTags());
        Session s;
        Table& t = s.open(path);
        s.begin();
        for (int i = 1; i <= kRows; ++i) {
            t.appendBlank();
            t.replace("sorszam", wz::test::sorszam(i));
            t.replace("nev", "név " + std::to_string(i % 977));
            t.replace("datum", Date(2024, 1 + i % 12, 1 + i % 28));
            if (i % 5) t.replace("sertek", Decimal(i, 2));
            if (i % 3 == 0)
                t.deleteRecord();
            else
                visible.push_back(wz::test::sorszam(i));
        }
        s.commit();
        s.close("NAPL");
        fs::copy_file(path, saved + "/napl.dbf");
        fs::copy_file(cdx, saved + "/napl.cdx");
    }
    void restore() const {
        fs::copy_file(saved + "/napl.dbf", path, fs::copy_options::overwrite_existing);
        fs::copy_file(saved + "/napl.cdx", cdx, fs::copy_options::overwrite_existing);
    }
    std::vector<std::string> leftovers() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir.path())) {
            std::string n = e.path().filename().string();
            if (n != "napl.dbf" && n != "napl.cdx" && n != "saved") out.push_back(n);
        }
        return out;
    }
};

enum class Outcome { Before, After };

// Checks the table as the next workstation finds it; returns whether the change happened.
Outcome verify(const Fixture& f, const Operation& op) {
    auto r = wz::test::runProgram(WZDB_PATH, {"check", f.path});
    EXPECT_EQ(r.exitCode, 0) << r.out;
    Session s;
    Table& t = s.open(f.path);
    EXPECT_EQ(t.check(), std::vector<std::string>{});
    std::vector<std::string> tags = t.tagNames();
    std::sort(tags.begin(), tags.end());
    EXPECT_EQ(tags, kTags);
    std::vector<std::string> seen;
    t.setOrder("sorszam");
    for (t.goTop(); !t.eof(); t.skip()) seen.push_back(t.text("sorszam"));
    const uint32_t count = t.recordCount();
    Outcome out = Outcome::Before;
    const std::string name = op.what;
    if (name == "pack") {
        EXPECT_TRUE(count == uint32_t(kRows) || count == f.visible.size()) << count;
        out = count == uint32_t(kRows) ? Outcome::Before : Outcome::After;
    } else if (name == "zap") {
        EXPECT_TRUE(count == uint32_t(kRows) || count == 0) << count;
        out = count == 0 ? Outcome::After : Outcome::Before;
    } else {
        EXPECT_EQ(count, uint32_t(kRows));
        bool changed = name == "add a field" ? t.fieldIndex("engszam") >= 0
                                             : t.field(t.fieldIndex("nev")).length == 40;
        out = changed ? Outcome::After : Outcome::Before;
    }
    if (name == "zap" && out == Outcome::After)
        EXPECT_TRUE(seen.empty());
    else
        EXPECT_EQ(seen, f.visible);
    s.closeAll();
    {
        // The next exclusive user finds no temporary files left.
        Session x;
        x.open(f.path, openOptions("", "", true));
        EXPECT_EQ(f.leftovers(), std::vector<std::string>{});
    }
    return out;
}

} // namespace

TEST(MaintenanceCrash, KilledAtRandomPointsLeavesRecordsAndTags) {
    Fixture f;
    std::mt19937 rng(4711);
    const int kills = killCount();
    const int perOperation = std::max(1, kills / int(std::size(kOperations)));
    for (const auto& op : kOperations) {
        SCOPED_TRACE(op.what);
        // How long the whole change takes in a child, so the kills land all over it.
        f.restore();
        auto start = std::chrono::steady_clock::now();
        {
            ChildProcess whole([&] {
                Session s;
                op.run(s.open(f.path, openOptions("", "", true)));
                return 0;
            });
            ASSERT_EQ(whole.wait(), 0);
        }
        const auto span = std::chrono::duration_cast<std::chrono::microseconds>(
                              std::chrono::steady_clock::now() - start)
                              .count();
        EXPECT_EQ(verify(f, op), Outcome::After);
        int before = 0, after = 0;
        for (int round = 0; round < perOperation; ++round) {
            f.restore();
            ChildProcess worker([&] {
                Session s;
                op.run(s.open(f.path, openOptions("", "", true)));
                return 0;
            });
            std::this_thread::sleep_for(
                std::chrono::microseconds(rng() % uint32_t(span + span / 10 + 1)));
            worker.kill();
            worker.wait();
            (verify(f, op) == Outcome::Before ? before : after)++;
            if (HasFailure()) {
                ADD_FAILURE() << "round " << round;
                return;
            }
        }
        std::printf("%s: %d kills, %d before, %d after\n", op.what, perOperation, before, after);
    }
}

// Every step of the swap, the moment between the two renames included.
TEST(MaintenanceCrash, DyingAtEachStepOfTheSwap) {
    Fixture f;
    for (const auto& op : kOperations) {
        SCOPED_TRACE(op.what);
        for (int step = 1;; ++step) {
            ASSERT_LT(step, 20);
            f.restore();
            ChildProcess worker([&] {
                Session s;
                DieAtStep hook(step);
                s.setCommitHooks(&hook);
                op.run(s.open(f.path, openOptions("", "", true)));
                return 0;
            });
            int rc = worker.wait();
            Outcome o = verify(f, op);
            // Before the journal is written the change is not there; once it is synced (the
            // commit point), it is. A journal written whole but not yet synced counts when the
            // process dies and the machine does not.
            if (step == 1) {
                EXPECT_EQ(o, Outcome::Before);
            } else if (step >= 3) {
                EXPECT_EQ(o, Outcome::After) << "step " << step;
            }
            if (rc == 0) break;
        }
    }
}
