#pragma once
// Writing values taken from tables whose widths we do not fix (the fund's delivery).
#include "core/store/table.h"

#include <string>
#include <string_view>

namespace wz::masterdata {

// The text cut to the field's width in characters (UTF-8 kept whole), so that a longer text
// from a received table is stored as far as it fits instead of failing the whole run.
std::string fitText(const store::Table& table, std::string_view field, std::string_view text);
// Whether the table has the field and it is of this type.
bool hasField(const store::Table& table, std::string_view field, char type = 0);

} // namespace wz::masterdata
