/*
 * Judges a typed place code in three steps: its leading digits become a number, the number is
 * checked against the range, and the table is searched for another record with the same code.
 */
#include "masterdata/places.h"

#include "core/rules/text.h"

#include <cctype>
#include <string>

namespace wz::masterdata {

PlaceCode checkPlaceCode(store::Table& t, std::string_view code, core::Messages& messages) {
    // The numeric value as the field gives it: leading digits, anything else ends it.
    const std::string_view c = core::trim(code);
    int value = 0;
    for (char ch : c) {
        if (!std::isdigit(static_cast<unsigned char>(ch))) break;
        value = value * 10 + (ch - '0');
        // Stopping here keeps a long run of digits from overflowing int; the value is out of range
        // already.
        if (value > 99999) break;
    }
    if (value == 0) return PlaceCode::Abandon;
    if (value < 2000 || value > 2999) return PlaceCode::Refuse;
    const uint32_t self = t.recno();
    const std::string order = t.order();
    t.setOrder("forghely");
    const std::string key = std::to_string(value);
    bool taken = false;
    // The record's own entry also matches the key, so the walk goes on past it.
    for (bool f = t.seek(key); f && t.hasRecord() && t.trimmed("forghely") == key; t.skip()) {
        if (t.recno() != self) {
            taken = true;
            break;
        }
    }
    t.setOrder(order);
    if (self != 0) t.goTo(self);
    if (taken) {
        messages.error("Létező azonosító!", "");
        return PlaceCode::Taken;
    }
    return PlaceCode::Accept;
}

} // namespace wz::masterdata
