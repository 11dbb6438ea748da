/*
 * Checks single values of an item record and answers whether they may stand. The code and support
 * type checks also report a refusal through Messages; the amount checks just return a bool and
 * compare exact decimals, with far as the upper limit.
 */
#include "masterdata/item_rules.h"

#include "core/domain/held_code.h"
#include "core/domain/text.h"
#include "core/rules/code_lists.h"
#include "core/rules/text.h"

#include <algorithm>
#include <optional>

namespace wz::masterdata {

bool itemScreenOpensPicker(store::Table& cikkek) {
    return cikkek.recordCount() > 1;
}

bool checkItemCode(store::Table& t, std::string_view code, core::Messages& messages) {
    const std::string c(core::trim(code));
    if (c.empty()) return true;
    const bool taken = domain::heldByAnotherRecord(t, "cikk", "cikk", c);
    if (taken) messages.error("Létező TTT kód!", "");
    return !taken;
}

std::optional<std::string> checkSupportType(std::string_view typed, core::Messages& messages) {
    const std::string v = domain::code3(core::asciiUpper(typed));
    // Returns the normalised form that matched, not the typed text, so the caller should store the
    // result.
    if (std::find(core::kXtamsz.begin(), core::kXtamsz.end(), v) != core::kXtamsz.end()) return v;
    messages.error("Nem létező támogatás!", "");
    return std::nullopt;
}

bool checkFar(const store::Decimal& far) {
    return far > store::Decimal();
}

bool checkSupportAmount(const store::Decimal& amount, const store::Decimal& far) {
    return amount >= store::Decimal() && amount <= far;
}

bool checkTbar(const store::Decimal& tbar, const store::Decimal& far) {
    // Unlike a support amount, zero is refused here: with far at 1000, both accept 1000 but only
    // checkSupportAmount accepts 0.
    return tbar > store::Decimal() && tbar <= far;
}

} // namespace wz::masterdata
