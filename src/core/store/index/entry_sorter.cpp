#include "core/store/index/entry_sorter.h"

#include "core/store/index/index_node.h"
#include "core/store/io/bytes.h"
#include "core/store/io/file.h"
#include "core/store/io/temp_files.h"
#include "core/store/store_error.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace wz::store::idx {
namespace {

std::atomic<size_t> g_budget{kDefaultSortBudget};

// A run holds each entry as its key length (2 bytes), record number (4) and key bytes.
constexpr size_t kEntryHead = 6;
constexpr size_t kWriteChunk = size_t(1) << 20;

uint64_t prefixOf(std::string_view k) {
    uint64_t p = 0;
    for (size_t b = 0; b < 8; ++b)
        p = (p << 8) | (b < k.size() ? static_cast<unsigned char>(k[b]) : 0u);
    return p;
}

} // namespace

size_t sortBudget() {
    return g_budget.load();
}

void setSortBudget(size_t bytes) {
    g_budget.store(bytes);
}

EntrySorter::EntrySorter(std::vector<bool> descending, size_t budget)
    : descending_(std::move(descending)), budget_(budget), slots_(descending_.size()),
      added_(descending_.size(), 0), runs_(descending_.size()) {}

EntrySorter::~EntrySorter() = default;

void EntrySorter::add(size_t tag, std::string_view key, uint32_t recno) {
    slots_[tag].push_back(Slot{prefixOf(key), arena_.size(), recno, uint16_t(key.size())});
    arena_.append(key);
    ++added_[tag];
    ++slotCount_;
    if (arena_.size() + slotCount_ * sizeof(Slot) > budget_) spill();
}

// Sorting is most of a build. Entries whose eight-byte prefixes differ compare as integers;
// only those with equal prefixes compare their whole keys.
void EntrySorter::sortSlots(size_t tag) {
    const bool desc = descending_[tag];
    const char* base = arena_.data();
    std::sort(slots_[tag].begin(), slots_[tag].end(), [&](const Slot& a, const Slot& b) {
        if (a.prefix != b.prefix) return desc ? a.prefix > b.prefix : a.prefix < b.prefix;
        return detail::compareEntries(desc, std::string_view(base + a.offset, a.length), a.recno,
                                      std::string_view(base + b.offset, b.length), b.recno) < 0;
    });
}

void EntrySorter::spill() {
    if (!file_) file_ = openScratchFile("sort");
    std::vector<uint8_t> out;
    out.reserve(kWriteChunk + kEntryHead + UINT16_MAX);
    for (size_t t = 0; t < slots_.size(); ++t) {
        if (slots_[t].empty()) continue;
        sortSlots(t);
        const uint64_t start = fileEnd_;
        for (const Slot& s : slots_[t]) {
            const size_t at = out.size();
            out.resize(at + kEntryHead + s.length);
            le::put16(out.data() + at, s.length);
            le::put32(out.data() + at + 2, s.recno);
            std::memcpy(out.data() + at + kEntryHead, arena_.data() + s.offset, s.length);
            if (out.size() >= kWriteChunk) {
                file_->writeAt(fileEnd_, out);
                fileEnd_ += out.size();
                out.clear();
            }
        }
        if (!out.empty()) {
            file_->writeAt(fileEnd_, out);
            fileEnd_ += out.size();
            out.clear();
        }
        runs_[t].push_back(Run{start, fileEnd_ - start});
        ++runCount_;
        slots_[t].clear();
    }
    arena_.clear();
    slotCount_ = 0;
}

// The buffer sorted in place: what a build that fits its budget reads.
class EntrySorter::MemoryStream : public Stream {
public:
    MemoryStream(EntrySorter& s, size_t tag) : s_(s), tag_(tag) { s_.sortSlots(tag); }
    ~MemoryStream() override { std::vector<Slot>().swap(s_.slots_[tag_]); }
    bool next(std::string_view& key, uint32_t& recno) override {
        const std::vector<Slot>& v = s_.slots_[tag_];
        for (; i_ < v.size(); ++i_) {
            const Slot& e = v[i_];
            const std::string_view k(s_.arena_.data() + e.offset, e.length);
            if (i_ > 0 && e.recno == v[i_ - 1].recno &&
                k == std::string_view(s_.arena_.data() + v[i_ - 1].offset, v[i_ - 1].length))
                continue;
            key = k;
            recno = e.recno;
            ++i_;
            return true;
        }
        return false;
    }

private:
    EntrySorter& s_;
    size_t tag_;
    size_t i_ = 0;
};

// One run read back in pieces.
class EntrySorter::RunReader {
public:
    RunReader(File& f, const Run& r, size_t bufferSize)
        : f_(f), pos_(r.offset), end_(r.offset + r.bytes), buf_(bufferSize) {}
    bool advance() {
        if (!ensure(kEntryHead)) return false;
        const size_t len = le::get16(buf_.data() + at_);
        recno = le::get32(buf_.data() + at_ + 2);
        if (!ensure(kEntryHead + len))
            throw StoreError(ErrorCode::Io, f_.path(), "an index build's run ends early");
        key = std::string_view(reinterpret_cast<const char*>(buf_.data()) + at_ + kEntryHead, len);
        at_ += kEntryHead + len;
        return true;
    }
    std::string_view key;
    uint32_t recno = 0;

private:
    bool ensure(size_t n) {
        if (filled_ - at_ >= n) return true;
        std::memmove(buf_.data(), buf_.data() + at_, filled_ - at_);
        filled_ -= at_;
        at_ = 0;
        const size_t want = size_t(std::min<uint64_t>(buf_.size() - filled_, end_ - pos_));
        if (want > 0) {
            if (f_.readAt(pos_, std::span<uint8_t>(buf_.data() + filled_, want)) != want)
                throw StoreError(ErrorCode::Io, f_.path(), "an index build's run ends early");
            pos_ += want;
            filled_ += want;
        }
        return filled_ - at_ >= n;
    }
    File& f_;
    uint64_t pos_, end_;
    std::vector<uint8_t> buf_;
    size_t at_ = 0, filled_ = 0;
};

// The runs of one tag merged through a heap of their current entries.
class EntrySorter::MergeStream : public Stream {

    auto after() {
        return [this](size_t a, size_t b) {
            return detail::compareEntries(desc_, readers_[a]->key, readers_[a]->recno,
                                          readers_[b]->key, readers_[b]->recno) > 0;
        };
    }
    void push(size_t i) {
        heap_.push_back(i);
        std::push_heap(heap_.begin(), heap_.end(), after());
    }

public:
    MergeStream(EntrySorter& s, size_t tag) : desc_(s.descending_[tag]) {
        const std::vector<Run>& runs = s.runs_[tag];
        // The budget spread over the runs' read buffers, each at least a few keys long.
        const size_t each = std::clamp(s.budget_ / std::max<size_t>(runs.size(), 1),
                                       size_t(64) << 10, size_t(1) << 20);
        for (const Run& r : runs) {
            // A run smaller than that is read whole; it holds its longest entry.
            readers_.push_back(std::make_unique<RunReader>(
                *s.file_, r, size_t(std::min<uint64_t>(each, std::max<uint64_t>(r.bytes, 1)))));
            if (readers_.back()->advance()) push(readers_.size() - 1);
        }
    }
    bool next(std::string_view& key, uint32_t& recno) override {
        if (last_ < readers_.size()) {
            if (readers_[last_]->advance()) push(last_);
            last_ = readers_.size();
        }
        while (!heap_.empty()) {
            std::pop_heap(heap_.begin(), heap_.end(), after());
            const size_t i = heap_.back();
            heap_.pop_back();
            RunReader& r = *readers_[i];
            if (havePrev_ && r.recno == prevRecno_ && r.key == prevKey_) {
                if (r.advance()) push(i);
                continue;
            }
            prevKey_.assign(r.key);
            prevRecno_ = r.recno;
            havePrev_ = true;
            last_ = i;
            key = r.key;
            recno = r.recno;
            return true;
        }
        return false;
    }

private:
    bool desc_;
    std::vector<std::unique_ptr<RunReader>> readers_;
    std::vector<size_t> heap_;
    size_t last_ = SIZE_MAX;
    std::string prevKey_;
    uint32_t prevRecno_ = 0;
    bool havePrev_ = false;
};

std::unique_ptr<EntrySorter::Stream> EntrySorter::open(size_t tag) {
    if (runCount_ == 0) return std::make_unique<MemoryStream>(*this, tag);
    if (slotCount_ > 0) spill();
    // The buffer's memory goes back before the merge takes its own.
    std::string().swap(arena_);
    for (auto& v : slots_) std::vector<Slot>().swap(v);
    return std::make_unique<MergeStream>(*this, tag);
}

} // namespace wz::store::idx
