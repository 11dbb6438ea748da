#pragma once
// The code check of the dispensing places screen.
#include "core/rules/messages.h"
#include "core/store/table.h"

#include <string_view>

namespace wz::masterdata {

enum class PlaceCode {
    Accept,
    Abandon, // 0 or empty: the new place is given up as by the undo button
    Refuse,  // outside 2000-2999: the cursor stays, no message
    Taken,   // another record has it: "Létező azonosító!" was shown
};

// Leaving the code field of the record `forghely` stands on. The table's order and record are
// kept.
PlaceCode checkPlaceCode(store::Table& forghely, std::string_view code, core::Messages& messages);

} // namespace wz::masterdata
