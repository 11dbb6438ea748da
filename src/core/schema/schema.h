#pragma once
// The layout of every table the program knows, defined once: fields in their binding order
// with types and widths, and the index tags (taken from the store's tag catalog so a tag is
// never defined twice). Tables the fund or other programs deliver ("received") are read by
// field name only; their definition here is what the program itself creates.
#include "core/store/dbf/dbf_file.h"
#include "core/store/index/index_file.h"

#include <string>
#include <string_view>
#include <vector>

namespace wz::store {
class Table;
}

namespace wz::core {

struct FieldDefn {
    std::string name;
    char type; // C N D L
    int length;
    int decimals = 0;
};

// Where a table lives in an installation.
enum class TablePlace {
    Main,          // the main directory (wzelbor, cegek, eveny ...)
    Data,          // DATA: fund master and code lists
    Organisation,  // one settling organisation's directory (ceg, forg, cikkek ...)
    ArchivedItems, // an organisation's archive of removed items
    Memory,        // work tables made for one operation and thrown away
    Outside,       // delivered to or taken from outside programs and media
};

struct TableDefn {
    std::string name;
    TablePlace place;
    bool received; // delivered from outside: other field orders and widths may occur
    std::vector<FieldDefn> fields;
    std::vector<store::idx::TagDef> tags;
};

// Case-insensitive; nullptr for a table the program does not know.
const TableDefn* findTableDefn(std::string_view name);
// As findTableDefn; UnknownName naming the table when unknown.
const TableDefn& tableDefn(std::string_view name);
const std::vector<TableDefn>& allTableDefns();

// The xtbforg template of DATA, which start-up copies into every organisation directory. It
// shares its name with the settlement file check's xtbforg (the one findTableDefn gives) but
// is keyed on its own field venyaz.
const TableDefn& xtbforgTemplateDefn();

std::vector<store::FieldSpec> fieldSpecs(const TableDefn& defn);
// The length the schema gives a field of a known table; UnknownName when there is none.
int fieldLength(std::string_view table, std::string_view field);

// Creates the table at path (fields in the binding order, plus its tags); overwrites.
void createTable(const TableDefn& defn, const std::string& path);

// Whether the open table has exactly the defined fields, in order, with their types and widths
// (names compared whatever their case): false for a table of an older layout.
bool hasLayout(const store::Table& table, const TableDefn& defn);

// dir + "/" + lower-case name + ".dbf", or the existing file of that name in any letter case.
std::string tablePath(const std::string& dir, std::string_view name);

} // namespace wz::core
