/*
 * Gives the index tag definitions that belong to a table, from a fixed list built into the
 * program. tableNameOf reduces a path to a bare lower-case name, and knownTagsFor looks such a
 * name up and hands out a pointer into the one shared map. Nothing here opens a file, and the map
 * does not change once it is built.
 */
#include "core/store/tag_catalog.h"

#include "core/store/io/ascii.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <string>

namespace wz::store {
namespace {

using idx::KeyType;
using idx::TagDef;

// Built on the first call and kept until the program ends, so pointers into it stay valid. Keys
// must be written in lower case, because the lookup lowers its argument and then compares exactly.
const std::map<std::string, KnownTags>& catalog() {
    static const std::map<std::string, KnownTags> tags = {
        {"cikkek",
         {{{"cikk", "cikk", KeyType::Text},
           {"cikknev", "cikknev", KeyType::Text},
           {"cikkiso", "isokod", KeyType::Text}},
          true}},
        {"forg",
         {{{"sorszam", "sorszam", KeyType::Text},
           {"datum", "datum", KeyType::Date},
           {"orvos", "orvos", KeyType::Text},
           {"taj", "taj", KeyType::Text}},
          false}},
        {"tmpforg",
         {{{"sorszam", "sorszam", KeyType::Text},
           {"datum", "datum", KeyType::Date},
           {"orvos", "orvos", KeyType::Text},
           {"taj", "taj", KeyType::Text}},
          false}},
        {"forghely",
         {{{"forghely", "forghely", KeyType::Text}, {"forgnev", "forgnev", KeyType::Text}}, false}},
        {"forgtet",
         {{{"sorszam", "sorszam", KeyType::Text}, {"sorcikk", "sorszam+cikk", KeyType::Text}},
          false}},
        {"tmpforgtet",
         {{{"sorszam", "sorszam", KeyType::Text}, {"sorcikk", "sorszam+cikk", KeyType::Text}},
          false}},
        {"xtbforg", {{{"venyaz", "venyaz", KeyType::Text}}, false}},
        {"oep",
         {{{"cikk", "cikk", KeyType::Text},
           {"cikknev", "cikknev", KeyType::Text},
           {"isokod", "isokod", KeyType::Text}},
          false}},
        {"micikkek", {{{"cikk", "cikk", KeyType::Text}}, false}},
        // The item master's work copies of the prescription entry form.
        {"cik_termek",
         {{{"cikk", "cikk", KeyType::Text},
           {"cikknev", "cikknev", KeyType::Text},
           {"cikkiso", "isokod", KeyType::Text}},
          false}},
        {"cik_dij",
         {{{"cikk", "cikk", KeyType::Text},
           {"cikknev", "cikknev", KeyType::Text},
           {"cikkiso", "isokod", KeyType::Text}},
          false}},
        {"forvos", {{{"forvosx", "orvos", KeyType::Text}}, false}},
        {"bnotorzs", {{{"bno", "kod10", KeyType::Text}}, false}},
        {"muvelet", {{{"muveletsor", "sor", KeyType::Number, true}}, false}},
    };
    return tags;
}

} // namespace

std::string tableNameOf(std::string_view path) {
    size_t slash = path.find_last_of("/\\");
    std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // The directory is already cut off, so a dot in its name is not taken for an extension. Only
    // the last dot counts: "a.b/X.Y.DBF" gives "x.y".
    size_t dot = base.find_last_of('.');
    if (dot != std::string_view::npos) base = base.substr(0, dot);
    return asciiLower(base);
}

const KnownTags* knownTagsFor(std::string_view tableName) {
    const auto& c = catalog();
    auto it = c.find(asciiLower(tableName));
    // The caller does not own the result. A name still carrying its directory or extension finds
    // nothing.
    return it == c.end() ? nullptr : &it->second;
}

} // namespace wz::store
