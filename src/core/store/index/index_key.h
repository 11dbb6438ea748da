#pragma once
// Order-preserving key encodings: two keys compare by memcmp of their bytes, a shorter key
// before a longer one with the same start. So an exact lookup is "equal bytes" (a prefix never
// matches) and "the first key not less than" works with a shorter value.
#include "core/store/dbf/value.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace wz::store::idx {

enum class KeyType : uint8_t { Text = 1, Date = 2, Number = 3, Logical = 4 };

// Trailing blanks removed, then the Hungarian sort key: "abc  " and "ABC" give the same key.
std::string textKey(std::string_view utf8);
// The empty date first, then in calendar order.
std::string dateKey(Date d);
// The value rounded (half away from zero) to `scale` decimals, negative before positive.
// Throws StoreError(ValueTooWide) when the scaled value does not fit 64 bits.
std::string numberKey(const Decimal& value, int scale);
std::string logicalKey(bool v);

// The order of two keys: memcmp, shorter first on a common prefix.
inline int compareKeys(std::string_view a, std::string_view b) {
    int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace wz::store::idx
