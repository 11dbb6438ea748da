#pragma once
// The search of the prescription lists: the typed text looked up in the order in force of
// `forg` (number, settlement date, identifier or TAJ), whole values compared, and where there
// is no exact match the nearest prescription after it highlighted with a warning.
#include "core/rules/messages.h"

#include <string_view>

namespace wz::store {
class Table;
} // namespace wz::store

namespace wz::prescriptions {

enum class SearchResult {
    Ignored,  // the text cannot be a key of this order: nothing done, the table where it was
    Found,    // on the exact match
    Nearest,  // warned, on the first prescription after the text (or the last one)
    NotFound, // warned, no prescription highlighted (the table at its end)
};

// The text is trimmed first. The tags: "sorszam" (at most six characters, right-aligned),
// "datum" (exactly ÉÉÉÉ.HH.NN), "orvos" and "taj"; any other order is Ignored.
SearchResult searchPrescription(store::Table& forg, std::string_view text,
                                core::Messages& messages);

} // namespace wz::prescriptions
