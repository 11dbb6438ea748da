#pragma once
// Small tables for the store's tests: a prescription-like header table with the tags the
// program uses, filled from a list of rows.
#include "core/store/session.h"
#include "support/temp_dir.h"

#include <string>
#include <vector>

namespace wz::test {

inline std::vector<store::FieldSpec> headerFields() {
    return {{"SORSZAM", 'C', 6}, {"DATUM", 'D', 8},      {"ORVOS", 'C', 18},
            {"TAJ", 'C', 20},    {"SERTEK", 'N', 12, 2}, {"NEV", 'C', 30}};
}

inline std::vector<store::idx::TagDef> headerTags() {
    using store::idx::KeyType;
    return {{"sorszam", "sorszam", KeyType::Text},
            {"datum", "datum", KeyType::Date},
            {"orvos", "orvos", KeyType::Text},
            {"nev", "nev", KeyType::Text}};
}

inline std::string sorszam(int n) {
    std::string s = std::to_string(n);
    return std::string(6 - s.size(), ' ') + s;
}

// Creates DIR/name.dbf with the header fields and tags and appends `rows` records whose
// sorszam is the row number and whose name is names[i] when given.
inline std::string makeHeaderTable(const TempDir& dir, const std::string& name, int rows,
                                   const std::vector<std::string>& names = {}) {
    std::string path = dir.file(name + ".dbf");
    store::Session::createTable(path, headerFields(), headerTags());
    store::Session s;
    store::Table& t = s.open(path);
    s.begin();
    for (int i = 1; i <= rows; ++i) {
        t.appendBlank();
        t.replace("sorszam", std::string(sorszam(i)));
        t.replace("datum", store::Date(2024, 1 + (i % 12), 1 + (i % 28)));
        t.replace("orvos", std::to_string(100000000000000000LL + i));
        t.replace("sertek", store::Decimal(i * 100 + 5, 2));
        if (size_t(i - 1) < names.size()) t.replace("nev", names[size_t(i - 1)]);
    }
    s.commit();
    return path;
}

// The names of the visible records in the table's current order.
inline std::vector<std::string> names(store::Table& t) {
    std::vector<std::string> out;
    for (t.goTop(); !t.eof(); t.skip()) out.push_back(t.trimmed("nev"));
    return out;
}

} // namespace wz::test
