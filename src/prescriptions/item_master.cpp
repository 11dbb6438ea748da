/*
 * Copies one item record into a plain ItemValues, so callers keep values and not a table position.
 * lookupItem finds the record through the `cikk` order and fills the struct through three small
 * readers, which look each field up by name and then branch on the type actually stored. That lets
 * the same code read master tables whose columns differ in type or are absent.
 */
#include "prescriptions/item_master.h"

#include "core/rules/text.h"
#include "prescriptions/money.h"

namespace wz::prescriptions {

// Takes a decimal, an integer or digits held as text. Text that does not parse gives zero just as
// a missing field does, so the caller cannot tell these cases apart.
store::Decimal numberOr0(const store::Table& t, std::string_view field) {
    const int i = t.fieldIndex(field);
    if (i < 0) return store::Decimal();
    const auto v = t.get(i);
    if (const auto* d = std::get_if<store::Decimal>(&v)) return *d;
    if (const auto* n = std::get_if<int64_t>(&v)) return store::Decimal(*n, 0);
    if (const auto* s = std::get_if<std::string>(&v)) {
        if (auto d = store::Decimal::parse(core::trim(*s))) return *d;
    }
    return store::Decimal();
}

std::string textOrBlank(const store::Table& t, std::string_view field) {
    const int i = t.fieldIndex(field);
    if (i < 0) return {};
    const auto v = t.get(i);
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    if (const auto* d = std::get_if<store::Decimal>(&v)) {
        // A numeric code (micikkek's support and VAT rates) read as its whole value.
        const auto whole = d->rescaled(0);
        // No padding is added: a stored 90 gives "90", not " 90". A value that cannot be rescaled
        // gives blank text.
        return whole ? std::to_string(whole->units()) : std::string();
    }
    return {};
}

bool logicalOrFalse(const store::Table& t, std::string_view field) {
    const int i = t.fieldIndex(field);
    if (i < 0) return false;
    const auto v = t.get(i);
    if (const auto* b = std::get_if<bool>(&v)) return *b;
    // micikkek marks its flags with "I".
    if (const auto* s = std::get_if<std::string>(&v)) return core::trim(*s) == "I";
    return false;
}

std::optional<ItemValues> lookupItem(store::Table& items, std::string_view cikk) {
    const std::string order = items.order();
    const uint32_t recno = items.recno();
    const bool restorePos = items.hasRecord();
    std::optional<ItemValues> out;
    if (order != "cikk") items.setOrder("cikk");
    // A blank code counts as not found without a seek. Only trailing blanks are cut, so leading
    // ones take part in the match.
    if (!core::isBlank(cikk) && items.seek(std::string(core::trimRight(cikk)))) {
        ItemValues v;
        v.cikk = core::trimRight(items.text("cikk"));
        v.cikknev = textOrBlank(items, "cikknev");
        v.kisz = textOrBlank(items, "kisz");
        v.isokod = std::string(core::trimRight(textOrBlank(items, "isokod")));
        v.tbsz = textOrBlank(items, "tbsz");
        v.afa = textOrBlank(items, "afa");
        v.far = numberOr0(items, "far");
        v.tbar = numberOr0(items, "tbar");
        v.tbft = numberOr0(items, "tbft");
        v.r100ft = numberOr0(items, "r100ft");
        v.r90ft = numberOr0(items, "r90ft");
        v.rhon = logicalOrFalse(items, "rhon");
        v.rkgy = logicalOrFalse(items, "rkgy");
        v.ruba = logicalOrFalse(items, "ruba");
        v.r100 = logicalOrFalse(items, "r100");
        v.r90 = logicalOrFalse(items, "r90");
        v.egyedi = logicalOrFalse(items, "egyedi");
        out = std::move(v);
    }
    // The order goes back before the position, because goBottom and skip below follow whichever
    // order is in force.
    if (order != "cikk") items.setOrder(order);
    if (restorePos) {
        items.goTo(recno);
    } else {
        items.goBottom();
        items.skip(1); // back past the end, where it was
    }
    return out;
}

} // namespace wz::prescriptions
