#pragma once
// The support of one prescription line under the prescription's legal title (jogcím 1-9: 1
// "Normatív", 2 "Honvédelem", 3 "Közgyógy", 4 "Üzemi baleset", 5 "Eü.kiemelt", 6 "Eü.emelt",
// 7 "Kgy+Eü.emelt", 8 "Kgy+Eü.kiemelt", 9 "Hadirokkant"), and whether an item may be dispensed
// under it. Prescription entry and the e-prescription load both price their lines here; the
// load passes no message interface, so it stays silent.
#include "core/domain/item.h"
#include "core/domain/money.h"
#include "core/domain/warnings.h"
#include "core/store/dbf/value.h"

#include <optional>
#include <string_view>

namespace wz::domain {

// What of the prescription decides the title's effect.
struct TitleConditions {
    int jog = 1;
    store::Date bdat;            // redemption date: decides title 3 (empty is earlier than any)
    bool repairOrRental = false; // keeps the base support under titles 5 to 8
    // Title 1 with an individual permit: the permitted unit support.
    std::optional<Money> permitSupport;
    bool hr100 = false; // title 9: the 100 % war-invalid flag
};

// A line's unit values and its results.
struct LineValues {
    Money far, tbar, tbft, kvaft, etbft; // unit price, reference price, support, additional, picked
    Money ertek, tbtam, terit;           // value, fund support and patient share of the line
};

// Computes the line from its base unit values (far, tbar, tbft, kvaft, etbft as the caller set
// them: from the item master, a repair's own rule, or the cap correction line's stored values)
// by the legal title, then its value, support and share for `menny`. `item` is the line's item
// master record, nullptr when the item is missing: then the warning "Nincs ilyen cikk!" titled
// "Hiba! Cikk=" and the code goes to `messages` (none when it is nullptr) and every master value
// counts as zero or false.
LineValues computeLine(const Item* item, std::string_view cikk, const TitleConditions& c,
                       const LineValues& base, const store::Decimal& menny, Warnings* messages);

// Whether the item may be dispensed under the title; when not, the reason is shown as a warning
// with an empty title on `messages` (none when it is nullptr). A missing item (nullptr) warns as
// computeLine does and is refused. Titles 1 and 9 accept every item.
bool allowedUnderTitle(const Item* item, std::string_view cikk, int jog, Warnings* messages);

} // namespace wz::domain
