/*
 * Encodes field values as byte strings that sort like the values. Text goes through the collator,
 * dates and numbers become fixed-width big-endian integers with the sign bit flipped, and logicals
 * become one byte.
 */
#include "core/store/index/index_key.h"

#include "core/store/index/collation.h"
#include "core/store/store_error.h"

#include <limits>

namespace wz::store::idx {
namespace {

void putBig64(std::string& out, uint64_t v) {
    for (int i = 7; i >= 0; --i) out.push_back(char(uint8_t(v >> (8 * i))));
}

} // namespace

std::string textKey(std::string_view utf8) {
    while (!utf8.empty() && utf8.back() == ' ') utf8.remove_suffix(1);
    std::string key;
    Collator::hungarian().sortKey(utf8, key);
    return key;
}

std::string dateKey(Date d) {
    // Flipping the sign bit puts the big-endian bytes of a signed value in numeric order.
    uint32_t v = uint32_t(d.ymd) ^ 0x80000000u;
    std::string key(4, '\0');
    for (int i = 0; i < 4; ++i) key[size_t(i)] = char(uint8_t(v >> (8 * (3 - i))));
    return key;
}

std::string numberKey(const Decimal& value, int scale) {
    // 128 bits leave room for a multiplication by ten beyond the 64-bit range, so the check after
    // it sees the true value.
    __int128 v = value.units();
    int diff = scale - value.scale();
    const __int128 max = std::numeric_limits<int64_t>::max();
    const __int128 min = std::numeric_limits<int64_t>::min();
    auto tooWide = [&] {
        return StoreError(ErrorCode::ValueTooWide, "",
                          "number too large for an index key with " + std::to_string(scale) +
                              " decimals");
    };
    if (diff > 0) {
        for (int i = 0; i < diff && v != 0; ++i) {
            v *= 10;
            if (v > max || v < min) throw tooWide();
        }
    } else if (diff < 0) {
        int k = -diff;
        if (k > 30) {
            v = 0; // |units| < 10^19, so everything rounds to zero
        } else {
            // With k at most 30, both p and 2 * r fit 128 bits.
            __int128 p = 1;
            for (int i = 0; i < k; ++i) p *= 10;
            __int128 q = v / p, r = v % p;
            if (r < 0) r = -r;
            // Units -125 going from scale 2 to 1: q = -12, r = 5, and 2 * 5 >= 10 makes q -13. The
            // sign comes from v because q may be 0.
            if (2 * r >= p) q += (v < 0 ? -1 : 1);
            v = q;
        }
    }
    std::string key;
    key.reserve(8);
    putBig64(key, uint64_t(int64_t(v)) ^ 0x8000000000000000ull);
    return key;
}

std::string logicalKey(bool v) {
    return std::string(1, v ? '\x01' : '\x00');
}

} // namespace wz::store::idx
