#pragma once
// The fund master screen's take-over of a product into the own item master, and how its rows
// are coloured.
#include "core/store/table.h"

#include <string_view>

namespace wz::masterdata {

// Appends the fund product that `oep` stands on to the item master, without asking: the fund's
// fields copied, `tbar` taken from the fund's consumer price, `ufd` left empty.
void takeOver(const store::Table& oep, store::Table& cikkek);

struct FundRowStyle {
    bool green = false;        // text: the product is already in the own item master
    bool strongYellow = false; // background: the full name ends in "*U" (else pale yellow)
};

// Whether the code is in the item master (its tag `cikk`); the item master's order and record
// are left as they were.
bool inItemMaster(store::Table& cikkek, std::string_view code);
// The style of the row `oep` stands on. The take-over button shows only when !green.
FundRowStyle fundRowStyle(const store::Table& oep, store::Table& cikkek);

} // namespace wz::masterdata
