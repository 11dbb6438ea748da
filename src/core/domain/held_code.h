#pragma once
// Whether a code typed into a record is already another record's: the item code of the item
// master, the place code of the dispensing places.
#include "core/store/table.h"

#include <string>
#include <string_view>

namespace wz::domain {

// True when a record other than the current one holds `key` (compared without trailing
// blanks) in `field`, looked up through the tag `tag`. The table is left in its order and on
// its record, however the look ends.
bool heldByAnotherRecord(store::Table& table, std::string_view tag, std::string_view field,
                         const std::string& key);

} // namespace wz::domain
