#pragma once
// The printed list of prescription lines: the lines that meet the user's criteria, each with
// its header beside it (the result set `lista`), and their summary by legal title and item name
// with a subtotal per title and a grand total (the table `lista2`).
#include "core/store/dbf/value.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace wz::store {
class Session;
class Table;
} // namespace wz::store

namespace wz::prescriptions {

// A blank or empty criterion selects everything.
struct ListCriteria {
    store::Date from, to; // settlement date `datum`, each bound only when given
    std::string forghely;
    int jog = 0; // 0: every legal title
    std::string cikk;
    bool correctionsOnly = false;
    std::string afa;
    std::string taj;
};

// One selected line with the fields of its header; a line field named like a header field
// gives way to the header's.
struct ListedLine {
    std::vector<store::Value> values; // in the order of the joined layout
    std::string lineKorr;             // the line's correction code, which the header's flag hides
};

class ListRows {
public:
    // The joined layout: header fields, then the line fields the header has not.
    ListRows();
    const std::vector<std::string>& fields() const { return fields_; }
    int index(std::string_view field) const; // -1 when absent
    std::vector<ListedLine> rows;

    std::string text(const ListedLine& row, std::string_view field) const;
    store::Decimal number(const ListedLine& row, std::string_view field) const;
    store::Date date(const ListedLine& row, std::string_view field) const;

private:
    std::vector<std::string> fields_;
};

// The lines of `forgtet` whose header in `forg` meets every criterion, in settlement date and
// then serial number order. The tables are left on their records in their former orders.
ListRows selectLines(store::Table& forg, store::Table& forgtet, const ListCriteria& criteria);

// The same lines one at a time, with the header on its record in `forg` and the line on its
// record in `forgtet`: a long list is read without being held. The tables are left on their
// records in their former orders.
using LineVisitor = std::function<void(const store::Table& forg, const store::Table& forgtet)>;
void visitLines(store::Table& forg, store::Table& forgtet, const ListCriteria& criteria,
                const LineVisitor& line);

// A row of the summary.
struct SummaryRow {
    enum class Kind { Item, Subtotal, GrandTotal };
    Kind kind = Kind::Item;
    std::string munkalap; // the legal title's name, "    Összesen:" or "Mindösszesen:"
    std::string cikk, cikknev;
    store::Decimal menny, ertek, tbtam, terit;
};

// Ordered by legal title and then item name: one row an item name within a title (under the
// code of its first line), a subtotal after each title, a grand total when there was any line.
std::vector<SummaryRow> summarise(const ListRows& lista);
// The same summary of the lines that `criteria` selects, read from the tables one at a time.
std::vector<SummaryRow> summariseLines(store::Table& forg, store::Table& forgtet,
                                       const ListCriteria& criteria);

// Writes the summary into `lista2` of the main directory and copies it to `lista_` there, so
// the last summary stays available as a table. Overwrites both.
void writeSummaryTables(const std::vector<SummaryRow>& summary, const std::string& mainDir);

} // namespace wz::prescriptions
