// The reindex and the pack of a table larger than the index build's memory budget: the same
// index as one built in memory, and a scratch file that fails leaves the table and its index
// as they were.
#include "store_fixture.h"

#include "core/store/index/entry_sorter.h"
#include "core/store/index/index_format.h"
#include "core/store/io/fault_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

using namespace wz::store;
using wz::test::TempDir;

namespace {

// A file that can't be opened gives an empty vector rather than an error.
std::vector<uint8_t> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Without the random commit id and the header checksum that covers it.
std::vector<uint8_t> comparable(std::vector<uint8_t> bytes) {
    // A buffer shorter than a header comes back unchanged, so the fills stay inside it.
    if (bytes.size() >= idx::fmt::HeaderSize) {
        std::fill_n(bytes.begin() + idx::fmt::HdrCommitId, 8, 0);
        std::fill_n(bytes.begin() + idx::fmt::HdrChecksum, 4, 0);
    }
    return bytes;
}

// Holds a smaller sort budget for one scope. The old value is read in the initializer, before the
// body sets the new one, and the destructor puts it back even when an ASSERT leaves the test
// early.
class SmallSortBudget {
public:
    explicit SmallSortBudget(size_t bytes) : old_(idx::sortBudget()) { idx::setSortBudget(bytes); }
    ~SmallSortBudget() { idx::setSortBudget(old_); }

private:
    size_t old_;
};

// Both parts of a name depend only on i modulo 40, so the 3000 rows carry 40 different names, 75
// rows each: i = 13 gives 91 % 10 = 1, "Orsolya 13". Equal keys therefore turn up all through the
// build.
std::string makeNamed(const TempDir& dir) {
    const std::vector<std::string> base = {"Ödön",    "Orsolya", "Csaba", "Cecília", "Zsófia",
                                           "Szabina", "Ágota",   "Anna",  "Lőrinc",  "Lili"};
    std::vector<std::string> names;
    for (int i = 0; i < 3000; ++i)
        names.push_back(base[size_t(i * 7 % 10)] + " " + std::to_string(i % 40));
    return wz::test::makeHeaderTable(dir, "forg", 3000, names);
}

} // namespace

TEST(ReindexBudget, RunsGiveTheSameIndexAsTheBuildInMemory) {
    TempDir dir;
    const std::string path = makeNamed(dir);
    // The scope ends the session before the index file is read back.
    const std::string cdx = dir.file("forg.cdx");
    {
        Session s;
        s.open(path, openOptions("", "", true)).reindex();
    }
    const auto inMemory = comparable(readAll(cdx));
    {
        SmallSortBudget small(4096);
        Session s;
        Table& t = s.open(path, openOptions("", "", true));
        t.reindex();
        EXPECT_TRUE(t.check().empty());
    }
    EXPECT_EQ(comparable(readAll(cdx)), inMemory);
}

TEST(ReindexBudget, PackMergesRunsIntoASoundIndex) {
    TempDir dir;
    const std::string path = makeNamed(dir);
    SmallSortBudget small(4096);
    Session s;
    Table& t = s.open(path, openOptions("", "", true));
    // Marks records 1, 4, ... 2998, which is 1000 of them, so the pack keeps 2000.
    for (uint32_t r = 1; r <= 3000; r += 3) {
        t.goTo(r);
        t.deleteRecord();
    }
    t.pack();
    EXPECT_EQ(t.recordCount(), 2000u);
    EXPECT_TRUE(t.check().empty());
    t.setOrder("nev");
    const auto sorted = wz::test::names(t);
    ASSERT_EQ(sorted.size(), 2000u);
    // Hungarian order files Á with A, and g comes before n, so Ágota precedes Anna; plain byte
    // order would put it after Z. Only the prefix is tested, as a number follows each name.
    EXPECT_EQ(sorted.front().rfind("Ágota", 0), 0u);
    EXPECT_EQ(sorted.back().rfind("Zsófia", 0), 0u);
}

TEST(ReindexBudget, AFullScratchDiskLeavesTheIndexAsItWas) {
    TempDir dir;
    const std::string path = makeNamed(dir);
    const std::string cdx = dir.file("forg.cdx");
    const auto before = readAll(cdx);
    SmallSortBudget small(4096);
    {
        FaultPlan full;
        full.failWrite = 2;
        full.sticky = true;
        FaultInjector faults(full);
        Session s;
        Table& t = s.open(path, openOptions("", "", true));
        try {
            // Declared inside the try, so it is gone before the handler and the checks below run.
            ScopedFileSystem scoped(faults);
            t.reindex();
            ADD_FAILURE() << "the reindex went through";
        } catch (const StoreError& e) {
            EXPECT_EQ(e.code(), ErrorCode::Io) << e.what();
        }
        // Ties the error to the injected fault and not to some other I/O failure.
        EXPECT_TRUE(faults.counters().failed);
        // The table still reads in its order.
        t.setOrder("sorszam");
        EXPECT_TRUE(t.seek(std::string(wz::test::sorszam(1234))));
    }
    // Compared whole, commit id and checksum included, since a failed reindex must not touch the
    // file at all.
    EXPECT_EQ(readAll(cdx), before);
    EXPECT_FALSE(std::filesystem::exists(cdx + ".tmp"));
    Session s;
    EXPECT_TRUE(s.open(path).check().empty());
}
