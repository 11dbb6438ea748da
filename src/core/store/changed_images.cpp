/*
 * Maps record numbers to slots of equal size in one byte buffer; slot numbers start at 1 so that 0
 * can mean none. Freed slots are reused before the buffer grows. The map begins as a hash and,
 * once moved into pages, stays paged until clear().
 */
#include "core/store/changed_images.h"

#include <algorithm>
#include <cstring>

namespace wz::store {

void ChangedImages::setSlot(uint32_t recno, uint32_t slot) {
    if (pages_.empty()) {
        if (slot == 0) {
            few_.erase(recno);
            return;
        }
        if (few_.size() < kFew) {
            few_[recno] = slot;
            return;
        }
        // Too many for the hash: every record goes into the pages.
        std::unordered_map<uint32_t, uint32_t> moving;
        moving.swap(few_);
        // pages_ must be non-empty before the loop, or the nested calls would take the hash path
        // again.
        pages_.resize(1);
        for (const auto& [r, s] : moving) setSlot(r, s);
    }
    const size_t p = recno >> kPageBits;
    if (p >= pages_.size()) pages_.resize(p + 1);
    if (!pages_[p]) {
        if (slot == 0) return;
        pages_[p] = std::make_unique<uint32_t[]>(kPageSize);
        std::memset(pages_[p].get(), 0, sizeof(uint32_t) * kPageSize);
    }
    pages_[p][recno & (kPageSize - 1)] = slot;
}

uint8_t* ChangedImages::add(uint32_t recno) {
    uint32_t slot;
    uint8_t* at;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
        at = slots_.data() + size_t(slot - 1) * slotSize_;
        std::memset(at, 0, slotSize_);
    } else {
        static const std::vector<uint8_t> zeros(4096, 0);
        for (size_t done = 0; done < slotSize_;) {
            const size_t n = std::min(zeros.size(), slotSize_ - done);
            slots_.append(zeros.data(), n);
            done += n;
        }
        // Slots are counted from the new size: with 100-byte slots, growing to 300 bytes gives
        // slot 3, which starts at byte 200.
        slot = uint32_t(slots_.size() / slotSize_);
        at = slots_.data() + slots_.size() - slotSize_;
    }
    setSlot(recno, slot);
    ++count_;
    return at;
}

void ChangedImages::erase(uint32_t recno) {
    const uint32_t s = slotOf(recno);
    if (s == 0) return;
    // The old bytes stay in place; add() zeroes them on reuse.
    free_.push_back(s);
    setSlot(recno, 0);
    --count_;
}

void ChangedImages::clear() {
    slots_.release();
    // Swapping with empty containers gives their memory back, which clear() need not do.
    std::vector<uint32_t>().swap(free_);
    std::unordered_map<uint32_t, uint32_t>().swap(few_);
    std::vector<std::unique_ptr<uint32_t[]>>().swap(pages_);
    count_ = 0;
}

std::vector<uint32_t> ChangedImages::recnos() const {
    std::vector<uint32_t> out;
    out.reserve(count_);
    if (pages_.empty()) {
        for (const auto& [recno, slot] : few_) out.push_back(recno);
        std::sort(out.begin(), out.end());
        return out;
    }
    for (size_t p = 0; p < pages_.size(); ++p) {
        if (!pages_[p]) continue;
        for (uint32_t i = 0; i < kPageSize; ++i)
            if (pages_[p][i] != 0) out.push_back(uint32_t(p << kPageBits) | i);
    }
    return out;
}

} // namespace wz::store
