/*
 * Finds a VAT status text by comparing the code with each list entry in order.
 */
#include "core/rules/code_lists.h"

#include "core/rules/text.h"

namespace wz::core {

std::string_view xafakorText(std::string_view code) {
    for (const AfakorEntry& e : kXafakor)
        if (sameText(e.code, code)) return e.text;
    return {};
}

} // namespace wz::core
