#pragma once
// The entries of an index build put in each tag's order within bounded memory. Entries
// gather in a buffer; when it holds more than the budget, every tag's part of it is sorted
// and written as a run to an unnamed scratch file, and at the end each tag's runs are merged
// through a heap. While the whole build fits the budget, nothing is written and the entries
// are sorted in memory.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace wz::store {
class File;
}

namespace wz::store::idx {

// The budget of the builds that name none. Replaceable for tests and benchmarks.
inline constexpr size_t kDefaultSortBudget = size_t(32) << 20;
size_t sortBudget();
void setSortBudget(size_t bytes);

class EntrySorter {
public:
    // One flag per tag: whether it is descending.
    EntrySorter(std::vector<bool> descending, size_t budget);
    ~EntrySorter();
    EntrySorter(const EntrySorter&) = delete;
    EntrySorter& operator=(const EntrySorter&) = delete;

    void add(size_t tag, std::string_view key, uint32_t recno);
    // Entries added so far, duplicates included.
    uint64_t added(size_t tag) const { return added_[tag]; }
    // Runs written so far (for tests and benchmarks).
    size_t runsWritten() const { return runCount_; }

    // A tag's entries in its order, exact duplicates once. Open each tag once, after the last
    // add; a key stays valid until the next call of next().
    class Stream {
    public:
        virtual ~Stream() = default;
        virtual bool next(std::string_view& key, uint32_t& recno) = 0;
    };
    std::unique_ptr<Stream> open(size_t tag);

private:
    struct Slot {
        uint64_t prefix; // the first eight key bytes, zero padded, as one integer
        uint64_t offset; // into arena_
        uint32_t recno;
        uint16_t length;
    };
    struct Run {
        uint64_t offset;
        uint64_t bytes;
    };
    class MemoryStream;
    class MergeStream;
    class RunReader;

    void sortSlots(size_t tag);
    void spill();

    std::vector<bool> descending_;
    size_t budget_;
    std::string arena_;
    std::vector<std::vector<Slot>> slots_;
    std::vector<uint64_t> added_;
    size_t slotCount_ = 0;
    std::vector<std::vector<Run>> runs_;
    size_t runCount_ = 0;
    std::unique_ptr<File> file_;
    uint64_t fileEnd_ = 0;
};

} // namespace wz::store::idx
