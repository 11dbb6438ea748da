#pragma once
// One item of an item master (the current `cikkek`, an archived month's copy, or the fund's
// `micikkek`) as the rules read it. Archived and received tables may lack newer fields; a field
// that is missing reads as zero, blank or false.
#include "core/store/dbf/value.h"
#include "core/store/table.h"

#include <optional>
#include <string>
#include <string_view>

namespace wz::prescriptions {

struct ItemValues {
    std::string cikk;
    std::string cikknev;
    std::string kisz;
    std::string isokod;
    std::string tbsz; // as stored: text in an item master, a number written as text in micikkek
    std::string afa;
    store::Decimal far;
    store::Decimal tbar;
    store::Decimal tbft;
    store::Decimal r100ft;
    store::Decimal r90ft;
    bool rhon = false;
    bool rkgy = false;
    bool ruba = false;
    bool r100 = false;
    bool r90 = false;
    bool egyedi = false;
};

// Looks the item code up by the table's `cikk` tag; the table's order and position are put
// back afterwards, so a screen browsing it is not disturbed. nullopt when it is not there.
std::optional<ItemValues> lookupItem(store::Table& items, std::string_view cikk);

// Field readers that tolerate a missing field.
store::Decimal numberOr0(const store::Table& t, std::string_view field);
std::string textOrBlank(const store::Table& t, std::string_view field);
bool logicalOrFalse(const store::Table& t, std::string_view field);

} // namespace wz::prescriptions
