#pragma once
// Fills a table row by row in one transaction: the demo installation writes every table with
// it, and the tests' fixture installations write their rows with it. Amounts are whole fillér,
// dates yyyymmdd. Nothing is kept unless finish() is called.
#include "core/schema/schema.h"
#include "core/store/session.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wz::core {

class TableFiller {
public:
    // Creates the table at path from its definition (overwriting it) and fills it; the tags are
    // built once at the end, faster than keeping them up to date per row.
    TableFiller(const TableDefn& defn, const std::string& path);
    // Appends to the table that exists at path, keeping its tags up to date.
    explicit TableFiller(const std::string& path);
    ~TableFiller(); // rolls back what finish() did not keep
    TableFiller(const TableFiller&) = delete;
    TableFiller& operator=(const TableFiller&) = delete;

    TableFiller& row();
    TableFiller& set(std::string_view field, std::string text);
    TableFiller& value(std::string_view field, const store::Value& value);
    TableFiller& money(std::string_view field, int64_t filler);
    TableFiller& number(std::string_view field, int64_t n);
    TableFiller& date(std::string_view field, int32_t ymd);
    TableFiller& flag(std::string_view field, bool b);
    // Marks the current row deleted.
    TableFiller& deleted();
    void finish();

private:
    std::vector<store::idx::TagDef> tags_;
    store::Session session_;
    store::Table* table_ = nullptr;
};

} // namespace wz::core
