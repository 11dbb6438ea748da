/*
 * Keeps a set of changes to sorted index entries in an in-memory map and, past a byte budget, in
 * sorted temporary files, and walks them as one ordered sequence. insert and erase write to the
 * map; once its counted bytes exceed the budget, flush turns it into a new run and may merge the
 * newest runs through mergeFrom. next and prev ask the map and the runs for their nearest
 * neighbour, take the nearest of these and step past entries whose newest word is a removal. This
 * depends on runs_ staying oldest first.
 */
#include "core/store/overlay_keys.h"

#include "core/store/io/temp_files.h"

#include "core/store/store_error.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

namespace wz::store {
namespace {

using Entry = std::pair<std::string, uint32_t>;
// With 1000 entries a run keeps 16 points in memory, and a lookup reads at most one block of up to
// 64 entries from the file.
constexpr size_t kBlock = 64;             // entries from one in-memory point to the next
constexpr size_t kWriteBuffer = 1u << 20; // bytes gathered before one write

StoreError ioError(const std::string& what) {
    return StoreError(ErrorCode::Io, {}, what + ": " + std::strerror(errno));
}

// Written in the machine's own byte order; block() reads it back with the same memcpy.
void putU32(std::string& out, uint32_t v) {
    char b[4];
    std::memcpy(b, &v, 4);
    out.append(b, 4);
}

} // namespace

// One sorted run: entries as (key length, record number, present, key bytes) back to back.
class OverlayKeys::Run {
public:
    // With present false the item is a removal: it hides the same entry in older runs.
    struct Item {
        std::string key;
        uint32_t recno = 0;
        bool present = false;
    };

    Run() : fd_(unnamedTempFd("keys")) {}
    ~Run() { ::close(fd_); }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    // Entries must come in the order of Less and without repeats, since the lookups search the run
    // by halves.
    void add(const std::string& key, uint32_t recno, bool present) {
        // The offset is where the entry will lie once the buffer is written, so it is taken before
        // the entry is appended. With 10-byte keys an entry takes 19 bytes, and the second point
        // lies at 64 * 19 = 1216.
        if (count_ % kBlock == 0)
            points_.push_back({Item{key, recno, present}, bytes_ + buffer_.size()});
        putU32(buffer_, uint32_t(key.size()));
        putU32(buffer_, recno);
        buffer_.push_back(char(present));
        buffer_ += key;
        ++count_;
        if (buffer_.size() >= kWriteBuffer) writeBuffer();
    }
    // Must run before any lookup: block() reads only the file, and bytes_ leaves out what is still
    // buffered. The swap gives the buffer's memory back, which clear() would not promise.
    void finish() {
        writeBuffer();
        std::string().swap(buffer_);
    }
    uint64_t bytes() const { return bytes_; }
    bool empty() const { return count_ == 0; }
    size_t blocks() const { return points_.size(); }

    // The result refers to the run's single cached block and holds only until another block is
    // asked for.
    const std::vector<Item>& block(size_t b) {
        if (b == cached_) return cache_;
        const uint64_t from = points_[b].offset;
        const uint64_t to = b + 1 < points_.size() ? points_[b + 1].offset : bytes_;
        std::string raw(size_t(to - from), '\0');
        for (size_t done = 0; done < raw.size();) {
            const ssize_t n =
                ::pread(fd_, raw.data() + done, raw.size() - done, off_t(from + done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) throw ioError("cannot read a transaction's keys back");
            done += size_t(n);
        }
        cache_.clear();
        for (size_t at = 0; at + 9 <= raw.size();) {
            uint32_t len, recno;
            std::memcpy(&len, raw.data() + at, 4);
            std::memcpy(&recno, raw.data() + at + 4, 4);
            Item it;
            it.recno = recno;
            it.present = raw[at + 8] != 0;
            it.key.assign(raw, at + 9, len);
            cache_.push_back(std::move(it));
            at += 9 + len;
        }
        cached_ = b;
        return cache_;
    }

    // The first entry after from (the first of all when null).
    bool firstAfter(const Entry* from, const Less& less, Item& out) {
        if (points_.empty()) return false;
        if (!from) {
            out = points_.front().first;
            return true;
        }
        // The answer is in the block before the first point past from, or is that point itself.
        // With 130 entries the points are entries 0, 64 and 128; after entry 63, block 0 has
        // nothing more, so entry 64 comes from its point without a second read.
        auto gt = std::upper_bound(
            points_.begin(), points_.end(), *from, [&](const Entry& e, const Point& p) {
                return less.less(e.first, e.second, p.first.key, p.first.recno);
            });
        if (gt == points_.begin()) {
            out = points_.front().first;
            return true;
        }
        const size_t b = size_t(gt - points_.begin()) - 1;
        const auto& items = block(b);
        auto it =
            std::upper_bound(items.begin(), items.end(), *from, [&](const Entry& e, const Item& i) {
                return less.less(e.first, e.second, i.key, i.recno);
            });
        if (it != items.end()) {
            out = *it;
            return true;
        }
        if (b + 1 < points_.size()) {
            out = points_[b + 1].first;
            return true;
        }
        return false;
    }

    // The last entry before from (the last of all when null).
    bool lastBefore(const Entry* from, const Less& less, Item& out) {
        if (points_.empty()) return false;
        size_t b;
        if (!from) {
            b = points_.size() - 1;
        } else {
            // A point equal to from is not before it, so the search goes to the block ahead:
            // before entry 64 the answer is entry 63, the last of block 0.
            auto ge = std::lower_bound(
                points_.begin(), points_.end(), *from, [&](const Point& p, const Entry& e) {
                    return less.less(p.first.key, p.first.recno, e.first, e.second);
                });
            if (ge == points_.begin()) return false;
            b = size_t(ge - points_.begin()) - 1;
        }
        const auto& items = block(b);
        if (!from) {
            out = items.back();
            return true;
        }
        auto it =
            std::lower_bound(items.begin(), items.end(), *from, [&](const Item& i, const Entry& e) {
                return less.less(i.key, i.recno, e.first, e.second);
            });
        // the block's first entry comes before from, so there is one
        out = *std::prev(it);
        return true;
    }

private:
    struct Point {
        Item first;
        uint64_t offset;
    };
    void writeBuffer() {
        for (size_t done = 0; done < buffer_.size();) {
            const ssize_t n =
                ::pwrite(fd_, buffer_.data() + done, buffer_.size() - done, off_t(bytes_ + done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) throw ioError("cannot write a transaction's keys to the temporary folder");
            done += size_t(n);
        }
        // Moved on only after the whole buffer is written, so a failed write leaves bytes_ at the
        // start of the unwritten part.
        bytes_ += buffer_.size();
        buffer_.clear();
    }

    int fd_;
    uint64_t bytes_ = 0;
    uint64_t count_ = 0;
    std::string buffer_;
    std::vector<Point> points_;
    size_t cached_ = size_t(-1);
    std::vector<Item> cache_;
};

OverlayKeys::OverlayKeys(bool descending) : less_{descending}, mem_(Less{descending}) {}
// Defaulted here because destroying the runs needs the full Run class, which the header only
// declares.
OverlayKeys::~OverlayKeys() = default;
OverlayKeys::OverlayKeys(OverlayKeys&&) noexcept = default;
OverlayKeys& OverlayKeys::operator=(OverlayKeys&&) noexcept = default;

namespace {
// A map node with its key, roughly: what the budget counts.
size_t entryBytes(const std::string& key) {
    // Added and taken off by the same formula, so memBytes_ does not drift; a 12-byte key counts
    // as 92.
    return key.size() + 80;
}
} // namespace

void OverlayKeys::insert(const std::string& key, uint32_t recno) {
    auto [it, fresh] = mem_.try_emplace(Entry{key, recno}, true);
    // try_emplace leaves an existing value alone, so an entry marked removed is turned back to
    // present here.
    it->second = true;
    if (!fresh) return;
    memBytes_ += entryBytes(key);
    if (memBytes_ > budget_) flush();
}

void OverlayKeys::erase(const std::string& key, uint32_t recno) {
    if (runs_.empty()) {
        // With no run to hide anything in, the entry simply goes; erasing one that is not there
        // changes nothing.
        if (mem_.erase(Entry{key, recno}) != 0) memBytes_ -= entryBytes(key);
        return;
    }
    // A run may hold the entry: the removal is kept until the runs are merged to one.
    auto [it, fresh] = mem_.try_emplace(Entry{key, recno}, false);
    it->second = false;
    if (!fresh) return;
    memBytes_ += entryBytes(key);
    if (memBytes_ > budget_) flush();
}

void OverlayKeys::clear() {
    mem_.clear();
    memBytes_ = 0;
    runs_.clear();
}

void OverlayKeys::flush() {
    auto run = std::make_unique<Run>();
    const bool oldest = runs_.empty();
    for (const auto& [e, present] : mem_)
        if (present || !oldest) run->add(e.first, e.second, present);
    run->finish();
    mem_.clear();
    memBytes_ = 0;
    if (!run->empty()) runs_.push_back(std::move(run));
    // Runs of like size merge, so there are few of them and each entry is rewritten a
    // logarithmic number of times.
    if (runs_.empty()) return;
    // The newest run takes in its older neighbour while twice the gathered size reaches that
    // neighbour's. Sizes 100, 30, 20 merge into one (40 >= 30, then 100 >= 100); with 100, 30, 10
    // nothing merges, as 20 < 30.
    size_t first = runs_.size() - 1;
    uint64_t newer = runs_[first]->bytes();
    while (first >= 1 && newer * 2 >= runs_[first - 1]->bytes()) newer += runs_[--first]->bytes();
    if (first + 1 < runs_.size()) mergeFrom(first);
}

void OverlayKeys::mergeFrom(size_t first) {
    struct Head {
        Run* run;
        size_t block = 0;
        size_t at = 0;
        const Run::Item* item() {
            if (block >= run->blocks()) return nullptr;
            const auto& items = run->block(block);
            return &items[at];
        }
        void advance() {
            if (++at >= run->block(block).size()) {
                ++block;
                at = 0;
            }
        }
    };
    std::vector<Head> heads;
    for (size_t r = first; r < runs_.size(); ++r) heads.push_back({runs_[r].get()});
    // Removals may be dropped only when the oldest run takes part; otherwise an older run could
    // still hold the entry and it would come back.
    const bool dropRemoved = first == 0;
    auto out = std::make_unique<Run>();
    std::string key;
    for (;;) {
        // The least entry of all heads; of equal ones the newest run's word holds.
        int best = -1;
        for (size_t h = 0; h < heads.size(); ++h) {
            const Run::Item* i = heads[h].item();
            if (!i) continue;
            if (best < 0) {
                best = int(h);
                continue;
            }
            const Run::Item* b = heads[size_t(best)].item();
            // The heads stand oldest to newest, so replacing on equality too leaves the newest
            // run's word.
            if (!less_.less(b->key, b->recno, i->key, i->recno)) best = int(h);
        }
        if (best < 0) break;
        // A copy, because advancing a head may replace the cached block the pointer leads into.
        const Run::Item chosen = *heads[size_t(best)].item();
        for (auto& h : heads) {
            const Run::Item* i = h.item();
            if (i && i->recno == chosen.recno && i->key == chosen.key) h.advance();
        }
        if (chosen.present || !dropRemoved) out->add(chosen.key, chosen.recno, chosen.present);
    }
    out->finish();
    // The old runs go only after the merged one is completely written, so a failure before this
    // leaves them in place.
    runs_.resize(first);
    if (!out->empty()) runs_.push_back(std::move(out));
}

// from must not point at out, which is overwritten while from is still being searched for. If a
// run holds A, B, C and the map marks B removed, next after A meets B in the map, the run's equal
// B does not replace it, and the loop goes on from B to C.
bool OverlayKeys::next(const Entry* from, Entry& out) {
    Entry cur;
    const Entry* at = from;
    Run::Item item;
    for (;;) {
        bool have = false, present = false;
        auto it = at ? mem_.upper_bound(*at) : mem_.begin();
        if (it != mem_.end()) {
            out = it->first;
            present = it->second;
            have = true;
        }
        for (size_t r = runs_.size(); r-- > 0;) {
            if (!runs_[r]->firstAfter(at, less_, item)) continue;
            if (have && !less_.less(item.key, item.recno, out.first, out.second)) continue;
            out.first = std::move(item.key);
            out.second = item.recno;
            present = item.present;
            have = true;
        }
        if (!have) return false;
        if (present) return true;
        cur = out; // removed: on past it
        at = &cur;
    }
}

bool OverlayKeys::prev(const Entry* from, Entry& out) {
    Entry cur;
    const Entry* at = from;
    Run::Item item;
    for (;;) {
        bool have = false, present = false;
        auto it = at ? mem_.lower_bound(*at) : mem_.end();
        if (it != mem_.begin()) {
            --it;
            out = it->first;
            present = it->second;
            have = true;
        }
        for (size_t r = runs_.size(); r-- > 0;) {
            if (!runs_[r]->lastBefore(at, less_, item)) continue;
            // The mirror of next: only a strictly later entry replaces the candidate, so on
            // equality the newer source's word stays.
            if (have && !less_.less(out.first, out.second, item.key, item.recno)) continue;
            out.first = std::move(item.key);
            out.second = item.recno;
            present = item.present;
            have = true;
        }
        if (!have) return false;
        if (present) return true;
        cur = out;
        at = &cur;
    }
}

} // namespace wz::store
