/*
 * Brings a scaled integer to the wanted number of decimals, writes the digits of its magnitude,
 * then puts the sign and point in place and pads to the field's width.
 */
#include "settlement/number_text.h"

#include "core/store/dbf/value.h"

namespace wz::settlement {
std::optional<std::string> numberText(int64_t units, int scale, int width, int decimals) {
    // A value beyond an int64 at `decimals` never fits a record's field.
    const auto r = store::Decimal(units, scale).rescaled(decimals);
    if (!r) return std::nullopt;
    const int64_t v = r->units();
    const bool negative = v < 0;
    // Negating in unsigned arithmetic stays defined for the smallest int64, where -v would
    // overflow.
    uint64_t mag = negative ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    std::string digits;
    while (mag > 0) {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(mag % 10)));
        mag /= 10;
    }
    // Guarantees one digit before the point: -5 at two decimals gives "5", then "005", and ends as
    // "-0.05". Zero leaves the loop with no digits at all, so it depends on this too.
    if (digits.size() < static_cast<size_t>(decimals) + 1)
        digits.insert(0, static_cast<size_t>(decimals) + 1 - digits.size(), '0');
    std::string text = negative ? "-" : "";
    text += digits.substr(0, digits.size() - static_cast<size_t>(decimals));
    if (decimals > 0) text += "." + digits.substr(digits.size() - static_cast<size_t>(decimals));
    // The width has to hold the sign and the point as well as the digits.
    if (text.size() > static_cast<size_t>(width)) return std::nullopt;
    return std::string(static_cast<size_t>(width) - text.size(), ' ') + text;
}

} // namespace wz::settlement
