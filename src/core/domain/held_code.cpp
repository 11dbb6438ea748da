#include "core/domain/held_code.h"

#include "core/store/keep_place.h"

namespace wz::domain {

bool heldByAnotherRecord(store::Table& table, std::string_view tag, std::string_view field,
                         const std::string& key) {
    const uint32_t self = table.recno();
    store::KeepPlace keep(table);
    table.setOrder(tag);
    for (bool f = table.seek(key); f && table.hasRecord() && table.trimmed(field) == key;
         table.skip())
        if (table.recno() != self) return true;
    return false;
}

} // namespace wz::domain
