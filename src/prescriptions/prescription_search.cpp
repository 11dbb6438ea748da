/*
 * Looks the typed text up in the order in force and turns the outcome into a SearchResult the
 * caller can act on. The order tag picks the branch, because the orders need different keys: a
 * padded string, a date, or the plain trimmed text. Searches by number, identifier and TAJ fall
 * back to a neighbouring record, while a date without a match does not.
 */
#include "prescriptions/prescription_search.h"

#include "core/rules/format.h"
#include "core/rules/text.h"
#include "core/store/table.h"

#include <string>

namespace wz::prescriptions {
namespace {

// Past the last key the nearest is the last prescription, so something stays highlighted.
SearchResult nearest(store::Table& forg, std::string_view warning, core::Messages& messages) {
    messages.warning(warning, "");
    if (forg.eof()) forg.goBottom();
    return SearchResult::Nearest;
}

} // namespace

SearchResult searchPrescription(store::Table& forg, std::string_view text,
                                core::Messages& messages) {
    const std::string_view t = core::trim(text);
    const std::string& order = forg.order();
    if (order == "sorszam") {
        if (t.size() > 6) return SearchResult::Ignored;
        // Right-aligns the text to the six-character key: "123" becomes three spaces and "123".
        // The length check above keeps 6 - t.size() from wrapping round.
        const std::string key = std::string(6 - t.size(), ' ') + std::string(t);
        if (forg.seekNear(store::Value(key))) return SearchResult::Found;
        return nearest(forg, "Nincs pontos sorszám!", messages);
    }
    if (order == "datum") {
        // The length is tested before parsing, so "2024.1.5" with its 8 characters is refused
        // without moving the table.
        const std::optional<store::Date> d =
            t.size() == 10 ? core::parseDate(t) : std::optional<store::Date>{};
        if (!d || d->empty()) {
            messages.warning("Dátumforma: ÉÉÉÉ.HH.NN", "");
            return SearchResult::Ignored;
        }
        if (forg.seek(store::Value(*d))) return SearchResult::Found;
        messages.warning("Nincs ilyen dátum!", "");
        return SearchResult::NotFound;
    }
    if (order == "orvos" || order == "taj") {
        if (forg.seekNear(store::Value(std::string(t)))) return SearchResult::Found;
        return nearest(forg,
                       order == "orvos" ? "Nincs pontosan ilyen vény!\n(rááll a legközelebbire)"
                                        : "Nincs pontosan ilyen TAJ!\n(rááll a legközelebbire)",
                       messages);
    }
    return SearchResult::Ignored;
}

} // namespace wz::prescriptions
