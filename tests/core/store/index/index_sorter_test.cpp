// An index build past its memory budget merges sorted runs from a scratch file: the file it
// writes is the one an in-memory build writes, and a failing scratch file leaves the old
// index as it was.
#include "index_test_util.h"

#include "core/store/index/collation.h"
#include "core/store/index/index_builder.h"
#include "core/store/io/fault_file.h"
#include "core/store/store_error.h"

#include <algorithm>

namespace wz::store::idx {
namespace {

using test::TempDir;

// The random commit id and the header's checksum differ between any two builds.
std::vector<uint8_t> comparable(std::vector<uint8_t> bytes) {
    // Input shorter than a header is returned as it came, so neither fill can run past the end.
    if (bytes.size() >= fmt::HeaderSize) {
        std::fill_n(bytes.begin() + fmt::HdrCommitId, 8, 0);
        std::fill_n(bytes.begin() + fmt::HdrChecksum, 4, 0);
    }
    return bytes;
}

// Positions matter: sample() fills slots 0 to 2 and leaves slot 3 empty, and the tests pick tags
// by number, such as tag 1 for the descending walk and tag 3 for the empty tag.
const std::vector<TagDef> kTags = {{"NEV", "UPPER(NEV)", KeyType::Text, false},
                                   {"DNEV", "NEV", KeyType::Text, true},
                                   {"ERTEK", "ERTEK", KeyType::Number, false},
                                   {"URES", "X", KeyType::Text, false}};

// Hungarian names with many equal keys (case and repeats), a descending copy, numbers,
// exact duplicate entries and an empty tag; enough of them for several leaves and levels.
std::vector<std::vector<Entry>> sample() {
    const std::vector<std::string> names = {"Szabó",  "Kovács", "kovács", "Nagy",  "Nagyné",
                                            "Ács",    "Zsolt",  "Csaba",  "cukor", "Öreg",
                                            "Orsós",  "Ödön",   "Győri",  "Gyula", "Lengyel",
                                            "Lőrinc", "ccs",    "cs",     "Ágnes", "Ábel"};
    std::vector<std::vector<Entry>> es(kTags.size());
    // The fixed seed gives a build's tests the same entries on each call, so the budget cases all
    // sort the same data.
    std::mt19937 rng(7);
    for (uint32_t r = 1; r <= 6000; ++r) {
        // Only records divisible by three get a number after the name. The other 4000 share twenty
        // bare names, so long stretches of equal keys are ordered by recno alone.
        const std::string name =
            names[rng() % names.size()] + (r % 3 ? "" : " " + std::to_string(rng() % 50));
        es[0].push_back({textKey(name), r});
        es[1].push_back({textKey(name), r});
        // The cast comes before the subtraction because the generator is unsigned: a draw of 0
        // must become -1000, not wrap around. Unscaled values run from -1000 to 999.
        es[2].push_back({numberKey(Decimal(int64_t(rng() % 2000) - 1000, 2), 2), r});
    }
    // The same entry given twice is kept once, wherever the two copies end up.
    es[0].push_back(es[0][10]);
    // The copies come 5990 and 2000 entries after their originals, so a build with small runs
    // meets both only while merging.
    es[1].push_back(es[1][4000]);
    return es;
}

// The spills field is the answer expected from runsWritten() once the last entry is added.
struct BudgetCase {
    const char* name;
    size_t budget;
    bool spills;
};

class SorterBudget : public ::testing::TestWithParam<BudgetCase> {};

TEST_P(SorterBudget, WritesTheSameFileAsTheInMemoryBuild) {
    TempDir dir;
    auto es = sample();
    IndexFile::write(dir.file("memory.cdx"), kTags, es, test::kSig);

    IndexBuilder b(dir.file("runs.cdx"), kTags, GetParam().budget);
    for (size_t t = 0; t < es.size(); ++t)
        for (const Entry& e : es[t]) b.add(t, e.key, e.recno);
    // Asked before write(), so it covers just the runs spilled while adding. Without it a budget
    // case could pass the file comparison below without having merged anything.
    EXPECT_EQ(b.runsWritten() > 0, GetParam().spills);
    b.write(dir.file("runs.cdx"), test::kSig);

    // Comparing whole files checks the page layout too, not just the entries and their order.
    EXPECT_EQ(comparable(test::readAll(dir.file("runs.cdx"))),
              comparable(test::readAll(dir.file("memory.cdx"))));
    auto f = test::openOk(dir.file("runs.cdx"));
    ASSERT_TRUE(f);
    test::expectSound(*f);
    // Tag 0 was given 6001 entries, one of them an exact repeat, so 6000 remain.
    EXPECT_EQ(f->tags()[0].entryCount, 6000u);
    EXPECT_EQ(f->tags()[3].entryCount, 0u);
    // The descending tag walks the names backwards.
    std::vector<Entry> desc;
    f->collectEntries(1, desc);
    ASSERT_EQ(desc.size(), 6000u);
    // Equal neighbours are allowed because many records share a name.
    for (size_t i = 1; i < desc.size(); ++i) ASSERT_GE(desc[i - 1].key, desc[i].key) << i;
}

// The default budget has to hold all 18002 added entries without a run; a default too small for
// them fails the InMemory case.
INSTANTIATE_TEST_SUITE_P(Budgets, SorterBudget,
                         ::testing::Values(BudgetCase{"EveryEntryARun", 0, true},
                                           BudgetCase{"SmallRuns", 2000, true},
                                           BudgetCase{"AFewRuns", 200000, true},
                                           BudgetCase{"InMemory", kDefaultSortBudget, false}),
                         [](const ::testing::TestParamInfo<BudgetCase>& p) {
                             // The returned text becomes part of the test's name, so it must be
                             // unique in the suite and free of spaces and punctuation.
                             return std::string(p.param.name);
                         });

struct FaultCase {
    const char* name;
    FaultPlan plan;
};

// Fields not set here keep FaultPlan's defaults, so each of these helpers plans a single kind of
// fault.
FaultPlan failingWrite(uint64_t n, bool sticky) {
    FaultPlan p;
    p.failWrite = n;
    p.sticky = sticky;
    return p;
}
FaultPlan failingRead(uint64_t n) {
    FaultPlan p;
    p.failRead = n;
    return p;
}
FaultPlan endingAt(uint64_t offset) {
    FaultPlan p;
    p.readLimit = offset;
    return p;
}

class SorterFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(SorterFault, LeavesTheOldIndexAsItWas) {
    TempDir dir;
    const std::string path = dir.file("t.cdx");
    std::vector<std::vector<Entry>> old(kTags.size());
    // One entry is enough to tell the files apart afterwards: the old index counts 1 in tag 0, a
    // finished new one would count 6000.
    old[0].push_back({textKey("Régi"), 1});
    IndexFile::build(path, kTags, old, test::kSig);
    const auto before = test::readAll(path);

    auto es = sample();
    // Declared outside the block so that it outlives the ScopedFileSystem using it.
    FaultInjector faults(GetParam().plan);
    {
        // The builder lives and dies inside this scope. The checks after the block run once the
        // scope has ended, so the injected faults don't disturb them.
        ScopedFileSystem scoped(faults);
        try {
            // The small budget makes runs spill during add(), so the fault may strike there or in
            // build(); both calls therefore sit in the try.
            IndexBuilder b(path, kTags, 4096);
            for (size_t t = 0; t < es.size(); ++t)
                for (const Entry& e : es[t]) b.add(t, e.key, e.recno);
            b.build(test::kSig);
            // Guards against a plan that never fires, for instance when fewer reads or writes
            // happen than it counts on.
            ADD_FAILURE() << "the build went through";
        } catch (const StoreError& e) {
            EXPECT_EQ(e.code(), ErrorCode::Io) << e.what();
        }
    }
    EXPECT_EQ(test::readAll(path), before);
    // A failed build must also clear away its temporary file beside the index.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    auto f = test::openOk(path);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->tags()[0].entryCount, 1u);
}

INSTANTIATE_TEST_SUITE_P(Faults, SorterFault,
                         ::testing::Values(FaultCase{"FirstRunWrite", failingWrite(1, false)},
                                           FaultCase{"DiskFullMidway", failingWrite(5, true)},
                                           FaultCase{"RunReadBack", failingRead(3)},
                                           FaultCase{"RunCutShort", endingAt(5000)}),
                         [](const ::testing::TestParamInfo<FaultCase>& p) {
                             return std::string(p.param.name);
                         });

} // namespace
} // namespace wz::store::idx
