#pragma once
// The prescription being added or modified: its header (the current record of `forg`), its
// lines in `forgtet`, the active item master, the fund's product source table, and the working
// values the entry form keeps while the prescription is edited. Everything the rules write
// goes through the tables, so it lies inside the edit transaction the record form framework
// opened: undoing the edit is that transaction's rollback.
#include "core/rules/date.h"
#include "core/rules/messages.h"
#include "core/store/dbf/value.h"
#include "core/store/table.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wz::prescriptions {

using store::Decimal;

struct WorkingValues {
    // The amount field: a repair's typed repair price, or a permit's permitted unit support.
    store::Decimal amount;
    // From a repair's material line: the product's reference price and base support.
    store::Decimal repairRefPrice;
    store::Decimal repairBaseSupport;
    // The support code of a repair's material line, handed to its labour line.
    std::string repairSupportCode = "000";
    // The last manufacturing number entered on this prescription, offered for the next line.
    std::string rememberedSerial;
    // Patient share of the lines with support code 98; valid right after summaft.
    store::Decimal copay98;
};

class PrescriptionEdit {
public:
    // `forg` is positioned on the header being edited; `forgtet` is put in `sorszam` order.
    PrescriptionEdit(store::Table& forg, store::Table& forgtet, store::Table& items,
                     core::Messages& messages);

    store::Table& header() { return forg_; }
    store::Table& lines() { return forgtet_; }
    // The active item master: the current `cikkek` or an archived month's copy.
    store::Table& items() { return *items_; }
    void setItems(store::Table& items) { items_ = &items; }
    // The fund's product source table, where the fee and cap correction lines come from.
    store::Table* fundSource() { return micikkek_; }
    void setFundSource(store::Table* micikkek) { micikkek_ = micikkek; }
    core::Messages& messages() { return messages_; }
    WorkingValues& working() { return working_; }

    // --- the header --------------------------------------------------------------------------
    std::string sorszam() const; // as stored, leading blanks kept
    int jog() const;
    bool repair() const;     // `javitas` not blank
    bool rental() const;     // `kolcsho` not 0
    bool permit() const;     // `egyengszam` not blank
    bool correction() const; // `korr`
    bool hr100() const;
    core::Date date(std::string_view field) const;
    std::string text(std::string_view field) const; // trailing blanks removed
    store::Decimal number(std::string_view field) const;
    // Writes an amount rounded to two decimals (half away from zero).
    void setHeaderAmount(std::string_view field, const store::Decimal& value);

    // A new prescription: its header was appended in the open edit and is not stored yet.
    bool isNew() const;

    // --- the lines ---------------------------------------------------------------------------
    // Record numbers of the prescription's lines in line order (the order they were entered).
    // A new prescription's lines are only those this edit appended: another workstation may
    // save the number shown meanwhile, and the lines it stores under it are not this one's.
    std::vector<uint32_t> lineRecnos();
    // Moves to the first line; to the first line of the table when the prescription has none,
    // or past the last line for a new one, whose number another workstation's lines may carry.
    // False when it has none.
    bool goFirstLine();
    void goLine(uint32_t recno) { forgtet_.goTo(recno); }
    // A blank line of this prescription, made current.
    void appendLine();
    // The first line with this item code; 0 when there is none.
    uint32_t findLine(std::string_view cikk);
    void setLineAmount(std::string_view field, const store::Decimal& value);
    void setLineText(std::string_view field, std::string_view value);
    std::string lineText(std::string_view field) const; // trailing blanks removed
    store::Decimal lineNumber(std::string_view field) const;

private:
    store::Table& forg_;
    store::Table& forgtet_;
    store::Table* items_;
    store::Table* micikkek_ = nullptr;
    core::Messages& messages_;
    WorkingValues working_;
};

} // namespace wz::prescriptions
