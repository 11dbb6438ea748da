/*
 * Turns the text of a place's code field into a number and decides whether the code is given up,
 * refused, taken or accepted.
 */
#include "masterdata/places.h"

#include "core/domain/held_code.h"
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
        // Ends long digit runs before the int can overflow; the range check refuses such values.
        if (value > 99999) break;
    }
    if (value == 0) return PlaceCode::Abandon;
    if (value < 2000 || value > 2999) return PlaceCode::Refuse;
    // Compares the number, not the typed text: "02500" is looked up as "2500".
    if (domain::heldByAnotherRecord(t, "forghely", "forghely", std::to_string(value))) {
        messages.error("Létező azonosító!", "");
        return PlaceCode::Taken;
    }
    return PlaceCode::Accept;
}

} // namespace wz::masterdata
