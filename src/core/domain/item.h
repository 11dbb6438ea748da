#pragma once
// One item as every subsystem reads it, from the current item master `cikkek`, an archived
// month's copy, the fund master `oep` or the fund's source `micikkek`. Archived and received
// tables may lack newer fields: a missing field reads as zero, blank or false, here and nowhere
// else. An amount that does not fit whole fillér is refused (AmountOutOfRange), never zeroed.
#include "core/domain/money.h"
#include "core/store/dbf/value.h"
#include "core/store/table.h"

#include <optional>
#include <string>
#include <string_view>

namespace wz::domain {

struct Item {
    // Texts without their trailing blanks (the padding of the fields).
    std::string cikk{};
    std::string cikknev{};
    Money far{}, tbar{}, tbft{};
    std::string tbsz{}; // text in an item master; a number written as text in micikkek
    std::string afa{};  // the same
    bool rhon = false, rkgy = false, ruba = false, r100 = false, r90 = false;
    bool egyedi = false;
    Money r100ft{}, r90ft{};
    std::string isokod{};
    std::string kisz{};
    std::string teljnev{};
    bool cikkjavit = false;
    store::Date datum{}, ufd{};
};

// The current record of the table.
Item readItem(const store::Table& t);
// Writes the item into the current record: every field the table has, in the table's type (a
// code into an N field as its number, a flag into a C field as "I" or "N"); fields the table
// lacks are left out.
void writeItem(store::Table& t, const Item& item);
// Looks the item code up by the table's `cikk` tag; the table's order and position are put back
// afterwards, so a screen browsing it is not disturbed. nullopt when it is not there.
std::optional<Item> lookupItem(store::Table& items, std::string_view cikk);

// Field readers that tolerate a missing field (zero, blank, false). A number may be stored as N,
// as I or as text; a code may be stored as a number (read as its whole value); a flag as L or as
// "I" (the fund's source marks its flags so).
store::Decimal numberOr0(const store::Table& t, std::string_view field);
std::string textOrBlank(const store::Table& t, std::string_view field);
bool logicalOrFalse(const store::Table& t, std::string_view field);
store::Date dateOrEmpty(const store::Table& t, std::string_view field);

// The numeric value of a support or VAT code: " 90" is 90, "  5" is 5; a code that is not a
// number (" NT", "FIX", "TAM") counts as 0.
int supportPercent(std::string_view tbsz);
// The rate of a VAT code: its leading digits after blanks (" 27" is 27, "  5" is 5); "TAM"
// (exempt) and anything without leading digits is 0.
int vatRate(std::string_view afa);

} // namespace wz::domain
