/*
 * Selects prescription lines by the user's criteria and condenses them into a summary with
 * subtotals and a grand total. visitLines does the selection by walking headers in date order and,
 * under each, its lines; selectLines collects what it visits into ListRows, while summariseLines
 * feeds it straight to SummaryBuilder without holding the lines. summarise runs the same builder
 * over rows already collected, so both ways group and total alike. writeSummaryTables then stores
 * the finished rows in two tables.
 */
#include "prescriptions/prescription_list.h"

#include "core/rules/code_lists.h"
#include "core/rules/text.h"
#include "core/schema/schema.h"
#include "core/store/index/collation.h"
#include "core/store/keep_place.h"
#include "core/store/session.h"
#include "core/store/transaction_guard.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <numeric>

namespace wz::prescriptions {
namespace {

// Blanks are trimmed on both sides, so texts compare regardless of field padding; a value that
// holds no string reads as empty.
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
    // With `header` true, `field` indexes the header record, otherwise the line record.
    bool header = true;
    int field = -1;
};

// The title's name as lists print it; titles outside 1-9 have none.
std::string titleName(int jog) {
    // An empty name from the code list becomes question marks, so the group still shows up in the
    // summary with a visible label.
    const std::string_view name = core::xjogcim(jog);
    return name.empty() ? std::string("??????") : std::string(name);
}

} // namespace

// The names and their order come from the `lista2` table definition; the values of every
// ListedLine must follow this same order, as index() is used to address them.
ListRows::ListRows() {
    for (const core::FieldDefn& f : core::tableDefn("lista2").fields) fields_.push_back(f.name);
}

int ListRows::index(std::string_view field) const {
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i] == field) return int(i);
    return -1;
}

std::string ListRows::text(const ListedLine& row, std::string_view field) const {
    // An unknown field name reads as empty text here, as zero in number() and as an empty date in
    // date(), so a misspelt name goes unnoticed instead of failing.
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

void visitLines(store::Table& forg, store::Table& forgtet, const ListCriteria& criteria,
                const LineVisitor& line) {
    // Both tables are reordered and moved below; these guards put back record and order on
    // leaving, also when the visitor throws.
    store::KeepPlace keepForg(forg), keepLines(forgtet);

    const int fDatum = forg.fieldIndex("datum"), fHely = forg.fieldIndex("forghely"),
              fJog = forg.fieldIndex("jog"), fKorr = forg.fieldIndex("korr"),
              fTaj = forg.fieldIndex("taj");
    const int lCikk = forgtet.fieldIndex("cikk"), lAfa = forgtet.fieldIndex("afa");
    const std::string_view hely = core::trim(criteria.forghely), cikk = core::trim(criteria.cikk),
                           afa = core::trim(criteria.afa), taj = core::trim(criteria.taj);

    // Date order lets the walk start near the lower bound and stop at the upper one; number order
    // keeps the lines of one header together for the inner loop.
    forg.setOrder("datum");
    forgtet.setOrder("sorszam");
    if (criteria.from.empty())
        forg.goTop();
    else
        forg.seekNear(store::Value(criteria.from));
    for (; !forg.eof(); forg.skip()) {
        const store::Value d = forg.get(fDatum);
        const store::Date* datum = std::get_if<store::Date>(&d);
        // A header without a date counts as having an empty one.
        const store::Date when = datum ? *datum : store::Date();
        // Later headers can only have the same or a later date, so the walk ends here. With `to`
        // at 31 March, the first header of 1 April stops it.
        if (!criteria.to.empty() && when > criteria.to) break;
        if (!hely.empty() && textOf(forg.get(fHely)) != hely) continue;
        if (criteria.jog != 0 && numberOf(forg.get(fJog)) != store::Decimal(criteria.jog, 0))
            continue;
        if (criteria.correctionsOnly) {
            // Only a stored true passes; a flag that holds no logical value counts as not set.
            const store::Value k = forg.get(fKorr);
            const bool* korr = std::get_if<bool>(&k);
            if (!korr || !*korr) continue;
        }
        if (!taj.empty() && textOf(forg.get(fTaj)) != taj) continue;
        const std::string sorszam = forg.text("sorszam");
        // A header without lines adds nothing to the list.
        if (!forgtet.seek(sorszam)) continue;
        for (; !forgtet.eof(); forgtet.skip()) {
            // The first line with another number ends this header's lines, while a line that
            // merely fails the item or `afa` criterion is skipped, as matching ones may follow.
            if (forgtet.text("sorszam") != sorszam) break;
            if (!cikk.empty() && textOf(forgtet.get(lCikk)) != cikk) continue;
            if (!afa.empty() && textOf(forgtet.get(lAfa)) != afa) continue;
            // The visitor gets both tables on their current records and must not move them, since
            // the loops continue from where the cursors stand.
            line(forg, forgtet);
        }
    }
}

ListRows selectLines(store::Table& forg, store::Table& forgtet, const ListCriteria& criteria) {
    ListRows out;
    std::vector<Source> sources;
    for (const std::string& name : out.fields()) {
        const int h = forg.fieldIndex(name);
        // The header is asked first, so a name found in both tables is read from the header; the
        // line supplies only what the header lacks.
        sources.push_back(h >= 0 ? Source{true, h} : Source{false, forgtet.fieldIndex(name)});
    }
    // A header's fields are read once for all of its lines.
    std::vector<store::Value> header(size_t(forg.fieldCount()));
    // Record numbers start at 1, so 0 makes the first visited line load its header.
    uint32_t headerRecno = 0;
    visitLines(forg, forgtet, criteria, [&](const store::Table& h, const store::Table& l) {
        // All lines of a header are visited in a row, so a changed record number means a new
        // header. Three lines under record 12 copy the header's fields once.
        if (h.recno() != headerRecno) {
            for (int i = 0; i < h.fieldCount(); ++i) header[size_t(i)] = h.get(i);
            headerRecno = h.recno();
        }
        ListedLine row;
        row.values.reserve(sources.size());
        for (const Source& s : sources)
            row.values.push_back(s.header ? header[size_t(s.field)] : l.get(s.field));
        row.lineKorr = l.trimmed("korr");
        out.rows.push_back(std::move(row));
    });
    return out;
}

namespace {

// The summary built from the lines one at a time, in selection order: a group per legal title
// and item name (the name compared as the Hungarian order compares it), under the code and
// name of its first line, so only the groups are held, never the lines.
class SummaryBuilder {
public:
    // Each call adds one line to its group, creating the group when the title and name are new.
    // The order of calls matters only for which code and spelling the group shows.
    void add(const store::Decimal& jog, const std::string& cikk, const std::string& cikknev,
             const store::Decimal& menny, const store::Decimal& ertek, const store::Decimal& tbtam,
             const store::Decimal& terit) {
        // A title with decimal places in its scale is grouped under 0 instead of being cut to a
        // whole number.
        Key key{jog.scale() == 0 ? int(jog.units()) : 0, {}};
        // Names are grouped by their sort key, so spellings that the Hungarian collation gives the
        // same key share one row.
        coll_.sortKey(cikknev, key.sortKey);
        // The key may have been moved into the map by now, so the title is read back from the map
        // entry below, not from `key`.
        auto [it, added] = groups_.try_emplace(std::move(key));
        SummaryRow& item = it->second;
        if (added) {
            item.munkalap = titleName(it->first.jog);
            item.cikk = cikk;
            item.cikknev = cikknev;
        }
        item.menny = item.menny + menny;
        item.ertek = item.ertek + ertek;
        item.tbtam = item.tbtam + tbtam;
        item.terit = item.terit + terit;
    }

    // Walks the groups in key order and emits each one, a subtotal where the title changes and the
    // grand total at the end. Title 1 with items worth 100 and 50 and title 2 with one worth 30
    // give six rows: 100, 50, subtotal 150, 30, subtotal 30, grand total 180.
    std::vector<SummaryRow> rows() const {
        std::vector<SummaryRow> out;
        SummaryRow subtotal, grand;
        subtotal.kind = SummaryRow::Kind::Subtotal;
        subtotal.munkalap = "    Összesen:";
        grand.kind = SummaryRow::Kind::GrandTotal;
        grand.munkalap = "Mindösszesen:";
        // Quantities are left out of the totals, so `menny` stays zero in subtotal and grand total
        // rows.
        auto sum = [](SummaryRow& to, const SummaryRow& from) {
            to.ertek = to.ertek + from.ertek;
            to.tbtam = to.tbtam + from.tbtam;
            to.terit = to.terit + from.terit;
        };
        for (auto it = groups_.begin(); it != groups_.end(); ++it) {
            out.push_back(it->second);
            sum(subtotal, it->second);
            sum(grand, it->second);
            const auto next = std::next(it);
            // The end of the map is tested first, because the last group has no successor whose
            // title could be read; it closes its title as well.
            if (next == groups_.end() || next->first.jog != it->first.jog) {
                out.push_back(subtotal);
                // Only the sums are cleared; the row kind and label stay for the next title's
                // subtotal.
                subtotal.ertek = subtotal.tbtam = subtotal.terit = store::Decimal();
            }
        }
        // An empty selection gives no rows at all, not a grand total of zero.
        if (!groups_.empty()) out.push_back(grand);
        return out;
    }

private:
    struct Key {
        int jog;
        std::string sortKey;
        // Title comes before name, which keeps the groups of one title adjacent; rows() relies on
        // this to place a single subtotal per title.
        bool operator<(const Key& o) const {
            return jog != o.jog ? jog < o.jog : sortKey < o.sortKey;
        }
    };
    const store::idx::Collator& coll_ = store::idx::Collator::hungarian();
    std::map<Key, SummaryRow> groups_;
};

} // namespace

std::vector<SummaryRow> summarise(const ListRows& lista) {
    SummaryBuilder b;
    for (const ListedLine& r : lista.rows)
        b.add(lista.number(r, "jog"), lista.text(r, "cikk"), lista.text(r, "cikknev"),
              lista.number(r, "menny"), lista.number(r, "ertek"), lista.number(r, "tbtam"),
              lista.number(r, "terit"));
    return b.rows();
}

std::vector<SummaryRow> summariseLines(store::Table& forg, store::Table& forgtet,
                                       const ListCriteria& criteria) {
    // Field positions are looked up once before the walk, not again for each line.
    const int jog = forg.fieldIndex("jog");
    const int cikk = forgtet.fieldIndex("cikk"), cikknev = forgtet.fieldIndex("cikknev"),
              menny = forgtet.fieldIndex("menny"), ertek = forgtet.fieldIndex("ertek"),
              tbtam = forgtet.fieldIndex("tbtam"), terit = forgtet.fieldIndex("terit");
    // A field the table does not have reads as zero, or as empty text in the helper below,
    // matching what ListRows returns for an absent name.
    auto number = [](const store::Table& t, int field) {
        return field < 0 ? store::Decimal() : numberOf(t.get(field));
    };
    auto text = [](const store::Table& t, int field) {
        return field < 0 ? std::string() : textOf(t.get(field));
    };
    SummaryBuilder b;
    visitLines(forg, forgtet, criteria, [&](const store::Table& h, const store::Table& l) {
        b.add(number(h, jog), text(l, cikk), text(l, cikknev), number(l, menny), number(l, ertek),
              number(l, tbtam), number(l, terit));
    });
    return b.rows();
}

// An empty summary still recreates both tables, leaving them without rows.
void writeSummaryTables(const std::vector<SummaryRow>& summary, const std::string& mainDir) {
    // Each table gets its own session and transaction, so `lista2` is already committed when work
    // on `lista_` starts; a failure there leaves the two tables different.
    for (const char* name : {"lista2", "lista_"}) {
        const std::string path = core::tablePath(mainDir, name);
        core::createTable(core::tableDefn(name), path);
        store::Session session;
        store::Table& t = session.open(path, store::openOptions(std::string("w") + name, {}, true));
        store::TransactionGuard transaction(session);
        for (const SummaryRow& r : summary) {
            // The row kind is not stored: in the table, subtotals and the grand total can be told
            // from items only by the label in `munkalap`.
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
