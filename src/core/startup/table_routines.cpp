/*
 * Looks things up in tables that other code may be using at the same time. Stack guards note the
 * record position or the selected alias and restore it on exit, also after an exception. The
 * overloads taking a session find or open their tables by alias, then hand the real work to the
 * overload for a given table or for plain values.
 */
#include "core/startup/table_routines.h"

#include "core/rules/crypt.h"
#include "core/rules/identifiers.h"
#include "core/rules/text.h"
#include "core/store/opened_tables.h"

namespace wz::core {

namespace {

// Puts the table back on the record it was on, or past the end when it was there.
class PositionGuard {
public:
    explicit PositionGuard(store::Table& t) : t_(t), recno_(t.recno()), eof_(t.eof()) {}
    // A throw out of a destructor would end the program, so a failed restore is swallowed. An
    // empty table has no last record to skip from.
    ~PositionGuard() {
        try {
            if (eof_ || recno_ == 0) {
                t_.goBottom();
                if (t_.hasRecord()) t_.skip(1);
            } else {
                t_.goTo(recno_);
            }
        } catch (...) {
        }
    }
    PositionGuard(const PositionGuard&) = delete;
    PositionGuard& operator=(const PositionGuard&) = delete;

private:
    store::Table& t_;
    uint32_t recno_;
    bool eof_;
};

// Keeps the alias, not the table pointer, since the table may be closed before the guard ends;
// then nothing is selected again.
class SelectionGuard {
public:
    explicit SelectionGuard(store::Session& s) : s_(s) {
        if (store::Table* t = s.selected()) alias_ = t->alias();
    }
    ~SelectionGuard() {
        try {
            if (!alias_.empty() && s_.isOpen(alias_)) s_.select(alias_);
        } catch (...) {
        }
    }
    SelectionGuard(const SelectionGuard&) = delete;
    SelectionGuard& operator=(const SelectionGuard&) = delete;

private:
    store::Session& s_;
    std::string alias_;
};

} // namespace

int fieldpos(const store::Table& table, std::string_view fieldName) {
    return table.fieldIndex(fieldName) + 1;
}

bool bnoparos(store::Session& session, std::string_view code, Date date) {
    SelectionGuard keep(session);
    return bnoparos(session.table("bnotorzs"), code, date);
}

bool bnoparos(store::Table& bno, std::string_view code, Date date) {
    if (isBlank(code)) return false;
    PositionGuard keep(bno);
    if (!bno.seek(std::string(code))) return false;
    const std::string day = dtos(date);
    // The dates compare as year-first text and both end days count as valid. A blank `erv_vege`
    // trims to an empty string, which sorts before the day, so such a code is not valid.
    return trim(bno.text("erv_kezd")) <= day && day <= trim(bno.text("erv_vege"));
}

int64_t countQuasiIdentifiers(store::Table& forg) {
    PositionGuard keep(forg);
    int64_t count = 0;
    for (forg.goTop(); !forg.eof(); forg.skip(1))
        if (forg.text("orvos").starts_with('9')) ++count;
    return count;
}

std::string kvaziv(store::Session& session, std::string_view kind) {
    SelectionGuard keep(session);
    store::OpenedTables tables(session);
    const int64_t count = countQuasiIdentifiers(tables.open("forg"));
    store::Table& ceg = tables.open("ceg");
    ceg.goTop();
    // With no record in `ceg` the code stays empty. It is copied out here because the tables close
    // before it is used.
    const std::string code = ceg.hasRecord() ? decrypt(trim(ceg.text("tbkod"))) : "";
    tables.closeAll();
    return kvaziv(kind, count, code);
}

} // namespace wz::core
