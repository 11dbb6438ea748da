/*
 * Copies a product from the fund's table into the own item master and works out how a fund row is
 * coloured. `fundRowStyle` relies on `inItemMaster`, which searches the master by code and then
 * puts its order and position back, so colouring rows does not disturb whoever is using that
 * table.
 */
#include "masterdata/takeover.h"

#include "core/rules/text.h"
#include "masterdata/fields.h"

#include <string>

namespace wz::masterdata {

void takeOver(const store::Table& oep, store::Table& cikkek) {
    cikkek.appendBlank();
    // Text goes through `fitText` with the target table and field, while the fields in the next
    // loop are copied as they are.
    for (std::string_view f : {"cikk", "cikknev", "teljnev", "kisz", "tbsz", "afa", "isokod"})
        cikkek.replace(f, store::Value(fitText(cikkek, f, oep.trimmed(f))));
    for (std::string_view f :
         {"far", "tbft", "rkgy", "rhon", "ruba", "r100", "r90", "r90ft", "cikkjavit"})
        cikkek.replace(f, oep.get(f));
    // The fund's reference price comes only with the next repricing of the product.
    cikkek.replace("tbar", oep.get("far"));
    if (hasField(cikkek, "r100ft")) cikkek.replace("r100ft", oep.get("r100ft"));
    // `egyedi` is copied when both tables have it; otherwise the new record keeps its blank value.
    if (hasField(cikkek, "egyedi") && hasField(oep, "egyedi"))
        cikkek.replace("egyedi", oep.get("egyedi"));
}

bool inItemMaster(store::Table& cikkek, std::string_view code) {
    const std::string order = cikkek.order();
    const uint32_t recno = cikkek.recno();
    cikkek.setOrder("cikk");
    // A blank code is answered without a search, so it never counts as found.
    const bool found = !core::trim(code).empty() && cikkek.seek(std::string(core::trim(code)));
    cikkek.setOrder(order);
    if (recno != 0)
        cikkek.goTo(recno);
    else {
        // Record number 0 means the table stood on no record, so there is nothing to go back to.
        // Stepping past the last record puts it on no record again.
        cikkek.goBottom();
        cikkek.skip();
    }
    return found;
}

FundRowStyle fundRowStyle(const store::Table& oep, store::Table& cikkek) {
    FundRowStyle style;
    style.green = inItemMaster(cikkek, oep.trimmed("cikk"));
    const std::string name = oep.trimmed("teljnev");
    // The length test must come first: for a name under two characters `size() - 2` would wrap
    // around and `compare` would throw. "AB*U" has four, so the comparison starts at index 2 and
    // matches.
    style.strongYellow = name.size() >= 2 && name.compare(name.size() - 2, 2, "*U") == 0;
    return style;
}

} // namespace wz::masterdata
