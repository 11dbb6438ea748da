#include "prescriptions/prescription_list.h"

#include "core/rules/code_lists.h"
#include "core/rules/text.h"
#include "core/schema/schema.h"
#include "core/store/index/collation.h"
#include "core/store/session.h"
#include "core/store/transaction_guard.h"

#include <algorithm>
#include <numeric>

namespace wz::prescriptions {
namespace {

std::string textOf(const store::Value& v) {
    const std::string* s = std::get_if<std::string>(&v);
    return s ? std::string(core::trim(*s)) : std::string();
}

store::Decimal numberOf(const store::Value& v) {
    const store::Decimal* d = std::get_if<store::Decimal>(&v);
    return d ? *d : store::Decimal();
}

// Where each field of the joined layout comes from: the header's field or the line's.
struct Source {
    bool header = true;
    int field = -1;
};

// The title's name as lists print it; titles outside 1-9 have none.
std::string titleName(int jog) {
    const std::string_view name = core::xjogcim(jog);
    return name.empty() ? std::string("??????") : std::string(name);
}

} // namespace

ListRows::ListRows() {
    for (const core::FieldDefn& f : core::tableDefn("lista2").fields) fields_.push_back(f.name);
}

int ListRows::index(std::string_view field) const {
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i] == field) return int(i);
    return -1;
}

std::string ListRows::text(const ListedLine& row, std::string_view field) const {
    const int i = index(field);
    return i < 0 ? std::string() : textOf(row.values[size_t(i)]);
}

store::Decimal ListRows::number(const ListedLine& row, std::string_view field) const {
    const int i = index(field);
    return i < 0 ? store::Decimal() : numberOf(row.values[size_t(i)]);
}

store::Date ListRows::date(const ListedLine& row, std::string_view field) const {
    const int i = index(field);
    const store::Date* d = i < 0 ? nullptr : std::get_if<store::Date>(&row.values[size_t(i)]);
    return d ? *d : store::Date();
}

ListRows selectLines(store::Table& forg, store::Table& forgtet, const ListCriteria& criteria) {
    ListRows out;
    std::vector<Source> sources;
    for (const std::string& name : out.fields()) {
        const int h = forg.fieldIndex(name);
        sources.push_back(h >= 0 ? Source{true, h} : Source{false, forgtet.fieldIndex(name)});
    }
    const std::string forgOrder = forg.order(), linesOrder = forgtet.order();
    const uint32_t forgRecno = forg.recno(), linesRecno = forgtet.recno();

    const int fDatum = forg.fieldIndex("datum"), fHely = forg.fieldIndex("forghely"),
              fJog = forg.fieldIndex("jog"), fKorr = forg.fieldIndex("korr"),
              fTaj = forg.fieldIndex("taj");
    const int lCikk = forgtet.fieldIndex("cikk"), lAfa = forgtet.fieldIndex("afa");
    const std::string_view hely = core::trim(criteria.forghely), cikk = core::trim(criteria.cikk),
                           afa = core::trim(criteria.afa), taj = core::trim(criteria.taj);

    forg.setOrder("datum");
    forgtet.setOrder("sorszam");
    if (criteria.from.empty())
        forg.goTop();
    else
        forg.seekNear(store::Value(criteria.from));
    std::vector<store::Value> header(size_t(forg.fieldCount()));
    for (; !forg.eof(); forg.skip()) {
        const store::Value d = forg.get(fDatum);
        const store::Date* datum = std::get_if<store::Date>(&d);
        const store::Date when = datum ? *datum : store::Date();
        if (!criteria.to.empty() && when > criteria.to) break;
        if (!hely.empty() && textOf(forg.get(fHely)) != hely) continue;
        if (criteria.jog != 0 && numberOf(forg.get(fJog)) != store::Decimal(criteria.jog, 0))
            continue;
        if (criteria.correctionsOnly) {
            const store::Value k = forg.get(fKorr);
            const bool* korr = std::get_if<bool>(&k);
            if (!korr || !*korr) continue;
        }
        if (!taj.empty() && textOf(forg.get(fTaj)) != taj) continue;
        for (int i = 0; i < forg.fieldCount(); ++i) header[size_t(i)] = forg.get(i);
        const std::string sorszam = forg.text("sorszam");
        if (!forgtet.seek(sorszam)) continue;
        for (; !forgtet.eof(); forgtet.skip()) {
            if (forgtet.text("sorszam") != sorszam) break;
            if (!cikk.empty() && textOf(forgtet.get(lCikk)) != cikk) continue;
            if (!afa.empty() && textOf(forgtet.get(lAfa)) != afa) continue;
            ListedLine row;
            row.values.reserve(sources.size());
            for (const Source& s : sources)
                row.values.push_back(s.header ? header[size_t(s.field)] : forgtet.get(s.field));
            row.lineKorr = forgtet.trimmed("korr");
            out.rows.push_back(std::move(row));
        }
    }

    forg.setOrder(forgOrder);
    if (forgRecno) forg.goTo(forgRecno);
    forgtet.setOrder(linesOrder);
    if (linesRecno) forgtet.goTo(linesRecno);
    return out;
}

std::vector<SummaryRow> summarise(const ListRows& lista) {
    const store::idx::Collator& coll = store::idx::Collator::hungarian();
    struct Key {
        int jog;
        std::string sortKey;
        size_t row;
    };
    std::vector<Key> keys;
    keys.reserve(lista.rows.size());
    for (size_t i = 0; i < lista.rows.size(); ++i) {
        Key k{int(lista.number(lista.rows[i], "jog").units()), {}, i};
        if (lista.number(lista.rows[i], "jog").scale() != 0) k.jog = 0;
        coll.sortKey(lista.text(lista.rows[i], "cikknev"), k.sortKey);
        keys.push_back(std::move(k));
    }
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        return a.jog != b.jog ? a.jog < b.jog : a.sortKey < b.sortKey;
    });

    std::vector<SummaryRow> out;
    SummaryRow subtotal, grand;
    subtotal.kind = SummaryRow::Kind::Subtotal;
    subtotal.munkalap = "    Összesen:";
    grand.kind = SummaryRow::Kind::GrandTotal;
    grand.munkalap = "Mindösszesen:";
    auto add = [](SummaryRow& to, const ListRows& l, const ListedLine& r, bool quantity) {
        if (quantity) to.menny = to.menny + l.number(r, "menny");
        to.ertek = to.ertek + l.number(r, "ertek");
        to.tbtam = to.tbtam + l.number(r, "tbtam");
        to.terit = to.terit + l.number(r, "terit");
    };
    for (size_t i = 0; i < keys.size(); ++i) {
        const ListedLine& r = lista.rows[keys[i].row];
        const bool newTitle = i == 0 || keys[i].jog != keys[i - 1].jog;
        if (newTitle || keys[i].sortKey != keys[i - 1].sortKey) {
            SummaryRow item;
            item.munkalap = titleName(keys[i].jog);
            item.cikk = lista.text(r, "cikk");
            item.cikknev = lista.text(r, "cikknev");
            out.push_back(std::move(item));
        }
        add(out.back(), lista, r, true);
        add(subtotal, lista, r, false);
        add(grand, lista, r, false);
        if (i + 1 == keys.size() || keys[i + 1].jog != keys[i].jog) {
            out.push_back(subtotal);
            subtotal.ertek = subtotal.tbtam = subtotal.terit = store::Decimal();
        }
    }
    if (!keys.empty()) out.push_back(grand);
    return out;
}

void writeSummaryTables(const std::vector<SummaryRow>& summary, const std::string& mainDir) {
    for (const char* name : {"lista2", "lista_"}) {
        const std::string path = core::tablePath(mainDir, name);
        core::createTable(core::tableDefn(name), path);
        store::Session session;
        store::Table& t = session.open(path, store::openOptions(std::string("w") + name, {}, true));
        store::TransactionGuard transaction(session);
        for (const SummaryRow& r : summary) {
            t.appendBlank();
            t.replace("munkalap", store::Value(r.munkalap));
            t.replace("cikk", store::Value(r.cikk));
            t.replace("cikknev", store::Value(r.cikknev));
            t.replace("menny", store::Value(r.menny));
            t.replace("ertek", store::Value(r.ertek));
            t.replace("tbtam", store::Value(r.tbtam));
            t.replace("terit", store::Value(r.terit));
        }
        transaction.commit();
    }
}

} // namespace wz::prescriptions
