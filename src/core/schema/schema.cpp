/*
 * Joins the grouped table definitions into one list, gives each the index tags its fields can
 * carry, and answers lookups from it. The list is built on first use and kept until the program
 * ends, so the pointers and references handed out stay valid. The DATA template of xtbforg is kept
 * apart, because a lookup by name finds the other table of that name. createTable and hasLayout
 * work from the same definitions, one writing a layout and the other comparing an open table with
 * it.
 */
#include "core/schema/schema.h"

#include "core/error/error.h"
#include "core/schema/table_lists.h"
#include "core/store/io/dir_lookup.h"
#include "core/store/session.h"
#include "core/store/tag_catalog.h"

#include <algorithm>

namespace wz::core {
namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

// Only the name asked for is lowered, so the definitions must spell their field names in lower
// case to be found.
bool hasField(const TableDefn& t, std::string_view name) {
    return std::any_of(t.fields.begin(), t.fields.end(),
                       [&](const FieldDefn& f) { return f.name == lower(name); });
}

// Splits the tag expression at "+" and requires each piece to be a plain field name. "cikk+datum"
// needs both fields, and a piece holding anything more than a name fails, which leaves the tag
// off.
bool hasFieldsOf(const TableDefn& t, const store::idx::TagDef& tag) {
    size_t start = 0;
    for (;;) {
        size_t plus = tag.expr.find('+', start);
        if (!hasField(t, tag.expr.substr(start, plus == std::string::npos ? plus : plus - start)))
            return false;
        if (plus == std::string::npos) return true;
        start = plus + 1;
    }
}

// The catalog's tags that the layout can carry: the file check's xtbforg shares its name
// with the DATA template but lacks the template's key field.
void attachTags(TableDefn& t) {
    const store::KnownTags* known = store::knownTagsFor(t.name);
    if (!known) return;
    for (const auto& tag : known->tags)
        if (hasFieldsOf(t, tag)) t.tags.push_back(tag);
}

std::vector<TableDefn> build() {
    std::vector<TableDefn> all;
    tables::addMainTables(all);
    tables::addOrganisationTables(all);
    tables::addDataTables(all);
    tables::addSettlementTables(all);
    tables::addWorkTables(all);
    for (TableDefn& t : all) attachTags(t);
    return all;
}

} // namespace

const std::vector<TableDefn>& allTableDefns() {
    static const std::vector<TableDefn> all = build();
    return all;
}

const TableDefn* findTableDefn(std::string_view name) {
    std::string key = lower(name);
    for (const TableDefn& t : allTableDefns())
        if (t.name == key) return &t;
    return nullptr;
}

const TableDefn& tableDefn(std::string_view name) {
    if (const TableDefn* t = findTableDefn(name)) return *t;
    throw UnknownName(std::string(name), "no such table in the schema");
}

const TableDefn& xtbforgTemplateDefn() {
    static const TableDefn t = [] {
        TableDefn d{"xtbforg", TablePlace::Data, true, tables::settlementItemFields(false), {}};
        // Index 9 is orvos in the shared item list, so inserting a field before it there would
        // rename the wrong one. The rename precedes attachTags because tags are matched by field
        // name.
        d.fields[9].name = "venyaz";
        attachTags(d);
        return d;
    }();
    return t;
}

std::vector<store::FieldSpec> fieldSpecs(const TableDefn& defn) {
    std::vector<store::FieldSpec> out;
    out.reserve(defn.fields.size());
    for (const FieldDefn& f : defn.fields) out.push_back({f.name, f.type, f.length, f.decimals});
    return out;
}

void createTable(const TableDefn& defn, const std::string& path) {
    store::Session::createTable(path, fieldSpecs(defn), defn.tags);
}

bool hasLayout(const store::Table& table, const TableDefn& defn) {
    // Equal counts let the loop index both field lists with the same i.
    if (table.fieldCount() != static_cast<int>(defn.fields.size())) return false;
    for (int i = 0; i < table.fieldCount(); ++i) {
        const store::FieldDef& f = table.field(i);
        const FieldDefn& d = defn.fields[static_cast<size_t>(i)];
        if (lower(f.name) != lower(d.name) || f.type != d.type || f.length != d.length ||
            f.decimals != d.decimals)
            return false;
    }
    return true;
}

std::string tablePath(const std::string& dir, std::string_view name) {
    std::string file = lower(name) + ".dbf";
    // An existing file wins in whatever letter case it has, so creating a table at this path
    // replaces that file.
    if (auto found = store::findInDirectory(dir, file)) return *found;
    // An empty directory gives the bare file name, as a leading "/" would point at the root.
    return dir.empty() ? file : dir + "/" + file;
}

int fieldLength(std::string_view table, std::string_view field) {
    for (const FieldDefn& f : tableDefn(table).fields)
        if (lower(f.name) == lower(field)) return f.length;
    throw UnknownName(std::string(table) + "." + std::string(field), "no such field in the schema");
}

} // namespace wz::core
