#include "core/domain/held_code.h"

#include "core/store/keep_place.h"

namespace wz::domain {

namespace {

// Past the end (a record not yet added) is a place too, which KeepPlace does not return to: a
// found code must not leave the table on the record that holds it, where the next write lands.
struct BackPastTheEnd {
    store::Table& table;
    bool wanted;
    ~BackPastTheEnd() {
        if (!wanted || table.recno() == 0) return;
        try {
            table.goBottom();
            table.skip();
        } catch (...) {
            // A failure while leaving is the failure already under way, or the next read's.
        }
    }
};

} // namespace

bool heldByAnotherRecord(store::Table& table, std::string_view tag, std::string_view field,
                         const std::string& key) {
    const uint32_t self = table.recno();
    BackPastTheEnd back{table, self == 0};
    store::KeepPlace keep(table);
    table.setOrder(tag);
    for (bool f = table.seek(key); f && table.hasRecord() && table.trimmed(field) == key;
         table.skip())
        if (table.recno() != self) return true;
    return false;
}

} // namespace wz::domain
