#pragma once
// CRC-32 (IEEE, as zip uses it), streaming: the journal checksum must keep up with writing
// tens of megabytes of index pages, so it works eight bytes at a time.
#include <cstdint>
#include <span>

namespace wz::store {

class Crc32 {
public:
    void update(std::span<const uint8_t> data);
    uint32_t value() const { return ~state_; }

private:
    uint32_t state_ = 0xFFFFFFFFu;
};

inline uint32_t crc32Of(std::span<const uint8_t> data) {
    Crc32 c;
    c.update(data);
    return c.value();
}

} // namespace wz::store
