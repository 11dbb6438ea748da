#pragma once
// The field checks of the item master screen, tested when a field is left. A refusal keeps the
// cursor in the field; only the code and the support type say why.
#include "core/rules/messages.h"
#include "core/store/table.h"

#include <optional>
#include <string>
#include <string_view>

namespace wz::masterdata {

// The item screen opens the picker at once when the table holds more than one record, deleted
// ones counted.
bool itemScreenOpensPicker(store::Table& cikkek);

// "TTT": an empty code passes; a code another record has is refused with "Létező TTT kód!".
// The order and record of the table are kept.
bool checkItemCode(store::Table& cikkek, std::string_view code, core::Messages& messages);
// "Tb támogatás": the trimmed value right-aligned to three characters, in upper case, must be
// a support type; returns it, or nothing after "Nem létező támogatás!".
std::optional<std::string> checkSupportType(std::string_view typed, core::Messages& messages);
// "Fogyasztói ár" > 0.
bool checkFar(const store::Decimal& far);
// The support amounts ("Ft", and "Támogatás" of both titles): 0 <= amount <= far.
bool checkSupportAmount(const store::Decimal& amount, const store::Decimal& far);
// "TB ár": 0 < tbar <= far.
bool checkTbar(const store::Decimal& tbar, const store::Decimal& far);

} // namespace wz::masterdata
