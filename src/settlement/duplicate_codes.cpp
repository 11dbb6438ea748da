/*
 * Remembers the serial number first seen with each code, in little memory for a large run. The
 * texts lie packed in 64 KiB blocks, and a hash table of 32-bit slots points at them; a slot holds
 * the place plus one, so 0 can mean free. find and add trim and cut the code alike, otherwise they
 * would miss each other's entries.
 */
#include "settlement/duplicate_codes.h"

#include "core/rules/text.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <stdexcept>

namespace wz::settlement {

namespace {

constexpr size_t kBlockBits = 16;
constexpr size_t kBlock = size_t(1) << kBlockBits;

size_t hashOf(std::string_view code) {
    return std::hash<std::string_view>{}(code);
}

} // namespace

// An entry is the code's length and the serial number's (a byte each), then their bytes.
DuplicateCodes::Entry DuplicateCodes::entry(uint32_t place) const {
    // The high 16 bits pick the block, the low 16 the offset: place 131172 is block 2, offset 100.
    const char* p = blocks_[size_t(place >> kBlockBits)].get() + (place & (kBlock - 1));
    const auto codeLen = static_cast<unsigned char>(p[0]);
    const auto serialLen = static_cast<unsigned char>(p[1]);
    return {{p + 2, codeLen}, {p + 2 + codeLen, serialLen}};
}

uint32_t DuplicateCodes::store(std::string_view code, std::string_view serial) {
    // A stored field holds at most 254 bytes, so a byte counts any of them.
    code = code.substr(0, 255);
    serial = serial.substr(0, 255);
    const size_t need = 2 + code.size() + serial.size();
    // An entry needs at most 512 bytes and is not split between blocks; the rest of a full block
    // stays unused.
    if (blocks_.empty() || used_ + need > kBlock) {
        // A place counts 65 535 blocks of 64 KiB: over a hundred million codes.
        if (blocks_.size() + 1 >= (size_t(1) << (32 - kBlockBits)))
            throw std::length_error("too many prescription codes in one run");
        blocks_.push_back(std::make_unique<char[]>(kBlock));
        used_ = 0;
    }
    char* p = blocks_.back().get() + used_;
    p[0] = static_cast<char>(code.size());
    p[1] = static_cast<char>(serial.size());
    std::memcpy(p + 2, code.data(), code.size());
    std::memcpy(p + 2 + code.size(), serial.data(), serial.size());
    const auto place = static_cast<uint32_t>(((blocks_.size() - 1) << kBlockBits) | used_);
    used_ += need;
    return place;
}

size_t DuplicateCodes::slotOf(std::string_view code, size_t hash) const {
    // The mask works because the table size is a power of two. The search ends because add keeps
    // at least half the slots free.
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask)
        if (slots_[i] == 0 || entry(slots_[i] - 1).code == code) return i;
}

void DuplicateCodes::grow() {
    std::vector<uint32_t> old = std::move(slots_);
    // Just the slots are rebuilt; the texts stay put, so views handed out by find remain valid
    // until clear.
    slots_.assign(std::max<size_t>(1024, old.size() * 2), 0);
    for (uint32_t s : old)
        if (s != 0) slots_[slotOf(entry(s - 1).code, hashOf(entry(s - 1).code))] = s;
}

std::optional<std::string_view> DuplicateCodes::find(std::string_view orvos) const {
    // slotOf needs a table with slots, and there is none before the first add.
    if (slots_.empty()) return std::nullopt;
    const std::string_view code = core::trim(orvos).substr(0, 255);
    const uint32_t s = slots_[slotOf(code, hashOf(code))];
    if (s == 0) return std::nullopt;
    return entry(s - 1).serial;
}

void DuplicateCodes::add(std::string_view orvos, std::string_view sorszam) {
    // The 513th code finds 1026 > 1024 and doubles the table to 2048.
    if ((count_ + 1) * 2 > slots_.size()) grow();
    const std::string_view code = core::trim(orvos).substr(0, 255);
    const size_t i = slotOf(code, hashOf(code));
    // A repeated code keeps its first serial number.
    if (slots_[i] != 0) return;
    slots_[i] = store(code, sorszam) + 1;
    ++count_;
}

void DuplicateCodes::clear() {
    blocks_.clear();
    used_ = 0;
    slots_.clear();
    count_ = 0;
}

} // namespace wz::settlement
