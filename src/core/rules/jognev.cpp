/*
 * Looks up a legal-title name by its one-digit code, reporting the one refused code to the user
 * through the message interface.
 */
#include "core/rules/jognev.h"

#include <array>

namespace wz::core {

std::string_view jognev(std::string_view code, Messages& messages) {
    static constexpr std::array<std::string_view, 9> kNames = {
        "Normatív", "Honvédelmi", "Közgyógy",       "Üzemi baleset", "Eü.kiemelt",
        "Eü.emelt", "",           "Kgy+Eü.kiemelt", "Kgy+Eü.emelt"};
    if (code.size() != 1 || code[0] < '1' || code[0] > '9') return {};
    if (code[0] == '7') {
        messages.error(kFullPriceNotSupported, {});
        return {};
    }
    // "3" gives index 2, "Közgyógy"; the empty seventh entry keeps 8 and 9 in place.
    return kNames[static_cast<size_t>(code[0] - '1')];
}

} // namespace wz::core
