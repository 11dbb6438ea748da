#pragma once
// The prescription codes already settled in a run, with the serial number that used each: the
// run looks every prescription's code up in it, so it holds a whole month's codes. They sit
// side by side in blocks, found through an open-addressed table of their places, at a few
// dozen bytes a code where a map of strings took well over a hundred.
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace wz::settlement {

class DuplicateCodes {
public:
    // The serial number that first used the code (compared trimmed).
    std::optional<std::string_view> find(std::string_view orvos) const;
    // Keeps the first serial number of a code added twice.
    void add(std::string_view orvos, std::string_view sorszam);
    void clear();
    size_t size() const { return count_; }

private:
    struct Entry {
        std::string_view code, serial;
    };
    Entry entry(uint32_t place) const;
    // The slot that holds the code, or the empty one where it belongs.
    size_t slotOf(std::string_view code, size_t hash) const;
    uint32_t store(std::string_view code, std::string_view serial);
    void grow();

    std::vector<std::unique_ptr<char[]>> blocks_;
    size_t used_ = 0;             // bytes used of the last block
    std::vector<uint32_t> slots_; // a place plus one; 0 is empty
    size_t count_ = 0;
};

} // namespace wz::settlement
