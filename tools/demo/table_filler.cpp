/*
 * Turns typed setter calls into store values and writes them to the table's current record, the
 * one row() appended blank. Both constructors begin a transaction that finish() commits, so row()
 * comes before the setters of a record and finish() after the last one. The setters return the
 * filler itself, so a whole row can be written as one chain.
 */
#include "demo/table_filler.h"

namespace wz::core {

using store::Date;
using store::Decimal;
using store::Value;

TableFiller::TableFiller(const TableDefn& defn, const std::string& path) : tags_(defn.tags) {
    store::Session::createTable(path, fieldSpecs(defn));
    store::OpenOptions o = store::openOptions("", "", true);
    o.repairIndex = false;
    table_ = &session_.open(path, o);
    session_.begin();
}

TableFiller::TableFiller(const std::string& path) {
    table_ = &session_.open(path);
    session_.begin();
}

TableFiller::~TableFiller() {
    if (session_.inTransaction()) session_.rollbackAll();
}

TableFiller& TableFiller::row() {
    table_->appendBlank();
    return *this;
}

TableFiller& TableFiller::set(std::string_view field, std::string text) {
    table_->replace(field, Value(std::move(text)));
    return *this;
}

TableFiller& TableFiller::value(std::string_view field, const Value& value) {
    table_->replace(field, value);
    return *this;
}

// The amount gets two decimals: 12345 is stored as 123.45.
TableFiller& TableFiller::money(std::string_view field, int64_t filler) {
    table_->replace(field, Value(Decimal(filler, 2)));
    return *this;
}

TableFiller& TableFiller::number(std::string_view field, int64_t n) {
    table_->replace(field, Value(Decimal(n, 0)));
    return *this;
}

TableFiller& TableFiller::date(std::string_view field, int32_t ymd) {
    table_->replace(field, Value(Date(ymd)));
    return *this;
}

TableFiller& TableFiller::flag(std::string_view field, bool b) {
    table_->replace(field, Value(b));
    return *this;
}

TableFiller& TableFiller::deleted() {
    table_->deleteRecord();
    return *this;
}

void TableFiller::finish() {
    // The rows are committed before the index is built; for an appended table tags_ is empty and
    // the rebuild is skipped.
    session_.commit();
    if (!tags_.empty()) table_->rebuildIndex(tags_);
}

} // namespace wz::core
