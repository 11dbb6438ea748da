#pragma once
// Legal-title names in the numbering of the specialist-recommendation data, which differs from
// the prescription's `jog` list at 2, 7, 8 and 9.
#include "core/rules/messages.h"

#include <string_view>

namespace wz::core {

inline constexpr std::string_view kFullPriceNotSupported =
    "Teljes áras vényrögzítést nem támogat a rendszer!";

// The name for a one-character code; the empty text for a code outside "1"-"9". Code "7" (full
// price) is refused with an error box and gives the empty text.
std::string_view jognev(std::string_view code, Messages& messages);

} // namespace wz::core
