/*
 * Collects the aliases of the tables opened through it in a comma-ended list and gives that list
 * to the session's becsuk at the end. A table that was already open adds an empty entry and so
 * stays open.
 */
#include "core/store/opened_tables.h"

#include "core/store/tag_catalog.h"

namespace wz::store {

OpenedTables::~OpenedTables() {
    try {
        closeAll();
    } catch (...) {
        // Closing after a failure must not hide that failure; the session closes what is left.
    }
}

std::string OpenedTables::kinyit(std::string_view file, std::string_view alias,
                                 std::string_view order, bool exclusive) {
    std::string entry = session_.kinyit(file, alias, order, exclusive);
    list_ += entry;
    return entry;
}

Table& OpenedTables::open(std::string_view file, std::string_view alias, std::string_view order,
                          bool exclusive) {
    kinyit(file, alias, order, exclusive);
    return session_.table(alias.empty() ? tableNameOf(file) : alias);
}

Table& OpenedTables::open(std::string_view file, const OpenOptions& options) {
    Table& t = session_.open(file, options);
    list_ += t.alias() + ",";
    return t;
}

void OpenedTables::closeAll() {
    // list_ is emptied before becsuk runs, so when a close throws, the destructor does not try the
    // same list again.
    std::string list;
    list.swap(list_);
    session_.becsuk(list);
}

std::string OpenedTables::release() {
    std::string list;
    list.swap(list_);
    return list;
}

} // namespace wz::store
