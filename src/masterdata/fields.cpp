/*
 * Checks received tables for a field and cuts text to its width; a field the table lacks leaves
 * the text uncut.
 */
#include "masterdata/fields.h"

namespace wz::masterdata {

std::string fitText(const store::Table& table, std::string_view field, std::string_view text) {
    const int index = table.fieldIndex(field);
    if (index < 0) return std::string(text);
    const size_t width = size_t(table.field(index).length);
    size_t chars = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Continuation bytes are not counted, so a cut falls before a whole character: "őr" at
        // width 1 keeps both bytes of "ő".
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (chars == width) return std::string(text.substr(0, i));
        ++chars;
    }
    return std::string(text);
}

bool hasField(const store::Table& table, std::string_view field, char type) {
    const int index = table.fieldIndex(field);
    if (index < 0) return false;
    return type == 0 || table.field(index).type == type;
}

} // namespace wz::masterdata
