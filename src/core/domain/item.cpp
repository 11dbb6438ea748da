/*
 * Copies an item between a table's current record and the Item struct, and finds one by its code.
 * Reading branches on the type of the value that comes back, writing on the declared type of the
 * field, so the same Item serves tables with different layouts. readItem and writeItem do not
 * choose a record: the caller must position the table first, which lookupItem does by a seek whose
 * effects on order and position it then undoes.
 */
#include "core/domain/item.h"

namespace wz::domain {
namespace {

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

std::string trimmedRight(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

} // namespace

store::Decimal numberOr0(const store::Table& t, std::string_view field) {
    const int i = t.fieldIndex(field);
    if (i < 0) return store::Decimal();
    const auto v = t.get(i);
    if (const auto* d = std::get_if<store::Decimal>(&v)) return *d;
    if (const auto* n = std::get_if<int64_t>(&v)) return store::Decimal(*n, 0);
    if (const auto* s = std::get_if<std::string>(&v)) {
        // Text is parsed without its surrounding blanks, so " 90" gives 90; text that does not
        // parse falls through to the zero below.
        if (auto d = store::Decimal::parse(trimmed(*s))) return *d;
    }
    return store::Decimal();
}

std::string textOrBlank(const store::Table& t, std::string_view field) {
    const int i = t.fieldIndex(field);
    if (i < 0) return {};
    const auto v = t.get(i);
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    if (const auto* d = std::get_if<store::Decimal>(&v)) {
        // A code held as a number comes back as bare digits without padding, 5 as "5" and not "
        // 5"; if it cannot be rescaled to a whole number, the text is blank.
        const auto whole = d->rescaled(0);
        return whole ? std::to_string(whole->units()) : std::string();
    }
    return {};
}

bool logicalOrFalse(const store::Table& t, std::string_view field) {
    const int i = t.fieldIndex(field);
    if (i < 0) return false;
    const auto v = t.get(i);
    if (const auto* b = std::get_if<bool>(&v)) return *b;
    // For text, only an upper-case "I" between optional blanks is true; "N", "i" and blank text
    // are false.
    if (const auto* s = std::get_if<std::string>(&v)) return trimmed(*s) == "I";
    return false;
}

store::Date dateOrEmpty(const store::Table& t, std::string_view field) {
    const int i = t.fieldIndex(field);
    if (i < 0) return {};
    const auto v = t.get(i);
    if (const auto* d = std::get_if<store::Date>(&v)) return *d;
    return {};
}

Item readItem(const store::Table& t) {
    Item v;
    // Leading blanks stay in the struct, as in the code " 90"; supportPercent and vatRate trim
    // both sides themselves when they need the number.
    v.cikk = trimmedRight(textOrBlank(t, "cikk"));
    v.cikknev = trimmedRight(textOrBlank(t, "cikknev"));
    v.teljnev = trimmedRight(textOrBlank(t, "teljnev"));
    v.kisz = trimmedRight(textOrBlank(t, "kisz"));
    v.isokod = trimmedRight(textOrBlank(t, "isokod"));
    v.tbsz = trimmedRight(textOrBlank(t, "tbsz"));
    v.afa = trimmedRight(textOrBlank(t, "afa"));
    v.far = Money::fromDecimal(numberOr0(t, "far"));
    v.tbar = Money::fromDecimal(numberOr0(t, "tbar"));
    v.tbft = Money::fromDecimal(numberOr0(t, "tbft"));
    v.r100ft = Money::fromDecimal(numberOr0(t, "r100ft"));
    v.r90ft = Money::fromDecimal(numberOr0(t, "r90ft"));
    v.rhon = logicalOrFalse(t, "rhon");
    v.rkgy = logicalOrFalse(t, "rkgy");
    v.ruba = logicalOrFalse(t, "ruba");
    v.r100 = logicalOrFalse(t, "r100");
    v.r90 = logicalOrFalse(t, "r90");
    v.egyedi = logicalOrFalse(t, "egyedi");
    v.cikkjavit = logicalOrFalse(t, "cikkjavit");
    v.datum = dateOrEmpty(t, "datum");
    v.ufd = dateOrEmpty(t, "ufd");
    return v;
}

namespace {

// Returns 0 for a field the table lacks, which the put functions below take as the sign to skip
// it.
char typeOf(const store::Table& t, std::string_view field) {
    const int i = t.fieldIndex(field);
    return i < 0 ? 0 : t.field(i).type;
}

void putText(store::Table& t, std::string_view field, const std::string& text) {
    const char type = typeOf(t, field);
    if (type == 0) return;
    if (type == 'N') {
        const auto d = store::Decimal::parse(trimmed(text));
        // Text that does not parse, such as "TAM", overwrites a numeric field with zero instead of
        // leaving the old number there.
        t.replace(field, store::Value(d ? *d : store::Decimal()));
    } else {
        t.replace(field, store::Value(text));
    }
}

void putMoney(store::Table& t, std::string_view field, Money m) {
    if (typeOf(t, field) != 0) t.replace(field, store::Value(m.toDecimal()));
}

void putFlag(store::Table& t, std::string_view field, bool b) {
    const char type = typeOf(t, field);
    if (type == 0) return;
    if (type == 'L')
        t.replace(field, store::Value(b));
    else
        t.replace(field, store::Value(std::string(b ? "I" : "N")));
}

void putDate(store::Table& t, std::string_view field, store::Date d) {
    if (typeOf(t, field) != 0) t.replace(field, store::Value(d));
}

} // namespace

// An item read from a table without some field carries a zero, blank or false for it. Writing that
// item into a table that has the field replaces the stored value with this default.
void writeItem(store::Table& t, const Item& item) {
    putText(t, "cikk", item.cikk);
    putText(t, "cikknev", item.cikknev);
    putMoney(t, "far", item.far);
    putMoney(t, "tbar", item.tbar);
    putMoney(t, "tbft", item.tbft);
    putText(t, "tbsz", item.tbsz);
    putText(t, "afa", item.afa);
    putFlag(t, "rhon", item.rhon);
    putFlag(t, "rkgy", item.rkgy);
    putFlag(t, "ruba", item.ruba);
    putFlag(t, "r100", item.r100);
    putFlag(t, "r90", item.r90);
    putFlag(t, "egyedi", item.egyedi);
    putMoney(t, "r100ft", item.r100ft);
    putMoney(t, "r90ft", item.r90ft);
    putText(t, "isokod", item.isokod);
    putText(t, "kisz", item.kisz);
    putText(t, "teljnev", item.teljnev);
    putFlag(t, "cikkjavit", item.cikkjavit);
    putDate(t, "datum", item.datum);
    putDate(t, "ufd", item.ufd);
}

std::optional<Item> lookupItem(store::Table& items, std::string_view cikk) {
    const std::string order = items.order();
    const uint32_t recno = items.recno();
    // The record number alone cannot describe a table standing on no record, so this flag decides
    // below how the position is put back.
    const bool restorePos = items.hasRecord();
    std::optional<Item> out;
    // The seek works on the active order, so the `cikk` tag has to be selected before it.
    if (order != "cikk") items.setOrder("cikk");
    std::string_view code = cikk;
    while (!code.empty() && code.back() == ' ') code.remove_suffix(1);
    // An all-blank code is not sought and ends as nullopt. The item is copied out here, before the
    // position is put back and the found record is left.
    if (!trimmed(code).empty() && items.seek(std::string(code))) out = readItem(items);
    // The order goes back before the position, so that the steps to the bottom and past it follow
    // the caller's order and not the `cikk` tag.
    if (order != "cikk") items.setOrder(order);
    if (restorePos) {
        items.goTo(recno);
    } else {
        items.goBottom();
        items.skip(1); // back past the end, where it was
    }
    return out;
}

int supportPercent(std::string_view tbsz) {
    const auto t = trimmed(tbsz);
    // The limit of six characters keeps the sum below within int: the largest result is 999999.
    if (t.empty() || t.size() > 6) return 0;
    int v = 0;
    for (char c : t) {
        // One non-digit anywhere rejects the whole code, so "90A" is 0 and not 90.
        if (c < '0' || c > '9') return 0;
        v = v * 10 + (c - '0');
    }
    return v;
}

int vatRate(std::string_view afa) {
    int rate = 0;
    for (char c : trimmed(afa)) {
        // Stops at the first non-digit but keeps what was read: "27A" gives 27, where
        // supportPercent gives 0.
        if (c < '0' || c > '9') break;
        rate = rate * 10 + (c - '0');
    }
    return rate;
}

} // namespace wz::domain
