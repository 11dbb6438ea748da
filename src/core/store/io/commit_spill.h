#pragma once
// A large commit's write set: past a threshold the bytes of its write ops go to an unnamed
// temporary file instead of memory, and the journal and the apply read them back from there.
// A killed process leaves nothing of it: the file has no name once opened.
#include "core/store/io/file.h"
#include "core/store/io/journal.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace wz::store {

inline constexpr size_t kDefaultSpillThreshold = size_t(64) << 20;

class CommitSpill {
public:
    explicit CommitSpill(size_t threshold = kDefaultSpillThreshold) : threshold_(threshold) {}
    CommitSpill(const CommitSpill&) = delete;
    CommitSpill& operator=(const CommitSpill&) = delete;

    // A write op's bytes stay in memory while the bytes kept so far stay under the threshold;
    // past it they move into the file and the op names where.
    void keep(JournalOp& op);
    uint64_t spilled() const { return end_; }

private:
    size_t threshold_;
    size_t inMemory_ = 0;
    uint64_t end_ = 0;
    std::unique_ptr<File> file_;
};

} // namespace wz::store
