#pragma once
// A transaction's images of the committed records it changed, one fixed-size slot each, by
// record number. The slots live in one growable buffer, which past the spill threshold moves
// into a mapping of an unnamed temporary file: a repricing that changes every record of a
// large table then keeps little of them resident. The record-to-slot map is paged by record
// number, four bytes a record where records are changed and nothing where none are.
#include "core/store/growable_bytes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace wz::store {

class ChangedImages {
public:
    // Takes effect at the next growth past it (tests set it small).
    void setSpillThreshold(size_t bytes) { slots_.setSpillThreshold(bytes); }
    bool spilled() const { return slots_.spilled(); }

    // Every slot holds this many bytes; set while the store is empty.
    void setSlotSize(size_t bytes) { slotSize_ = bytes; }

    bool empty() const { return count_ == 0; }
    size_t size() const { return count_; }
    bool contains(uint32_t recno) const { return slotOf(recno) != 0; }

    // The record's slot, or null. A pointer stays valid until the next add().
    uint8_t* find(uint32_t recno) {
        const uint32_t s = slotOf(recno);
        if (s == 0) return nullptr;
        const size_t at = size_t(s - 1) * slotSize_;
        slots_.noteRead(at);
        return slots_.data() + at;
    }
    const uint8_t* find(uint32_t recno) const {
        const uint32_t s = slotOf(recno);
        return s == 0 ? nullptr : slots_.data() + size_t(s - 1) * slotSize_;
    }
    // A zeroed slot for a record that has none.
    uint8_t* add(uint32_t recno);
    void erase(uint32_t recno);
    void clear();

    // The records with an image, ascending.
    std::vector<uint32_t> recnos() const;

    // A commit done reading the slots: when spilled, their pages go back to the kernel.
    void doneReading() { slots_.doneWith(0, slots_.size()); }

private:
    static constexpr unsigned kPageBits = 12;
    static constexpr uint32_t kPageSize = 1u << kPageBits;

    uint32_t slotOf(uint32_t recno) const {
        if (pages_.empty()) {
            auto it = few_.find(recno);
            return it == few_.end() ? 0 : it->second;
        }
        const size_t p = recno >> kPageBits;
        if (p >= pages_.size() || !pages_[p]) return 0;
        return pages_[p][recno & (kPageSize - 1)];
    }
    void setSlot(uint32_t recno, uint32_t slot);
    size_t slotSize_ = 0;
    size_t count_ = 0;
    GrowableBytes slots_;
    std::vector<uint32_t> free_; // slots of erased images, reused first
    // A few changed records (an entry form's save, scattered updates) are mapped by a hash;
    // past kFew the map moves into pages, so it never costs more than four bytes a record.
    static constexpr size_t kFew = 65536;
    std::unordered_map<uint32_t, uint32_t> few_;
    std::vector<std::unique_ptr<uint32_t[]>> pages_;
};

} // namespace wz::store
