#pragma once
// The worksheet number of a rental, which the settlement file carries as it is stored.
#include "core/store/table.h"

#include <string>
#include <string_view>

namespace wz::prescriptions {

// The organisation's settling code in clear (county code and place code) followed by the first
// six characters of the item's ISO code; "ISOKOD" stands in for a prescription without a line.
// `ceg` keeps the code scrambled.
std::string worksheetPrefix(store::Table& ceg, std::string_view isokod, bool hasLine);

} // namespace wz::prescriptions
