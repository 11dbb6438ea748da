#pragma once
// Numbers as the settlement files write them.
#include <cstdint>
#include <optional>
#include <string>

namespace wz::settlement {

// Right-aligned in `width` with blanks, the minus sign directly before the first digit, a point
// and exactly `decimals` decimals: value is `units` × 10^-scale, rounded half away from zero.
// nullopt when it does not fit.
std::optional<std::string> numberText(int64_t units, int scale, int width, int decimals);

} // namespace wz::settlement
