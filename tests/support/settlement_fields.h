#pragma once
// Fields of a written settlement line read by name through the record layout, so a test says
// which field it checks and follows the layout when a field moves. The layout is told by the
// line's length: the header (51), the item record with the seven-character stamp (382) or the
// nine-character one (400); line ends and the closing byte after the record are ignored.
#include "settlement/record.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace wz::test {

inline const settlement::Layout& settlementLayoutOf(std::string_view line) {
    line = line.substr(0, line.find_first_of("\r\n\x1A"));
    for (const settlement::Layout* l :
         {&settlement::Layout::header(), &settlement::Layout::item(false),
          &settlement::Layout::item(true)})
        if (line.size() == static_cast<size_t>(l->totalWidth())) return *l;
    throw std::invalid_argument("not a settlement record: " + std::to_string(line.size()) +
                                " characters");
}

// The fields from `first` to `last` as they stand in the line, together.
inline std::string recordFields(std::string_view line, std::string_view first,
                                std::string_view last) {
    const settlement::Layout& l = settlementLayoutOf(line);
    const int from = l.offset(first);
    const int to = l.offset(last) + l.width(last);
    if (to <= from) throw std::invalid_argument("fields out of order");
    return std::string(line.substr(static_cast<size_t>(from), static_cast<size_t>(to - from)));
}

inline std::string recordField(std::string_view line, std::string_view name) {
    return recordFields(line, name, name);
}

} // namespace wz::test
