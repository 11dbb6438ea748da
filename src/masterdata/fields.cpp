/*
 * Looks a column up by name before using its width or type, so an absent one is answered without
 * an error.
 */
#include "masterdata/fields.h"

#include "core/store/io/utf8.h"

namespace wz::masterdata {

std::string fitText(const store::Table& table, std::string_view field, std::string_view text) {
    const int index = table.fieldIndex(field);
    // With no such field there is no width to cut to, so the text comes back whole.
    if (index < 0) return std::string(text);
    const size_t width = size_t(table.field(index).length);
    return store::utf8Prefix(text, width);
}

bool hasField(const store::Table& table, std::string_view field, char type) {
    const int index = table.fieldIndex(field);
    if (index < 0) return false;
    // Type 0, the default, accepts a field of whatever type.
    return type == 0 || table.field(index).type == type;
}

} // namespace wz::masterdata
