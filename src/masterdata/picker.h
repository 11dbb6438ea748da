#pragma once
// The item picker without its widgets: where it starts, what its panels show, what it returns.
// The screen drives a ListSearch for the orders and searches.
#include "core/rules/messages.h"
#include "core/store/opened_tables.h"
#include "core/store/session.h"
#include "masterdata/list_search.h"

#include <optional>
#include <string>
#include <string_view>

namespace wz::masterdata {

// The amounts both detail panels show, gross and net.
struct Amounts {
    store::Decimal far, terit, tbft;                // gross: price, patient's share, support
    store::Decimal nettoFar, nettoTerit, nettoTbft; // each gross x 100 / (100 + VAT rate)
};
Amounts amountsOf(const store::Decimal& far, const store::Decimal& tbft, std::string_view afa);

// The "Jogcímek" cell: five cells of five characters, "  x  " or blanks, in the order defence,
// public care, industrial accident, Eü.kiemelt, Eü.emelt.
std::string jogcimekCell(const store::Table& t);

// The detail panel of the current record (an item, or a fund product on the fund screen).
struct Detail {
    Amounts amounts;
    std::string tbsz, afa, teljnev;
    bool javitas = false, egyedi = false;
    store::Decimal r90ft, r100ft;
    store::Date ufd;
};
Detail detailOf(const store::Table& t);

// The fund panel "Aktuális OEP adatok:": the detail panel's values and the fund's own.
struct FundPanel : Detail {
    std::string cikknev;
    bool rkgy = false, rhon = false, ruba = false, r100 = false, r90 = false;
    store::Date datum;
};

class ItemPicker {
public:
    // `cikkek` is the item master in use; the fund master is opened shared in code order from
    // `oepFile` unless the session has it open already.
    ItemPicker(store::Session& session, store::Table& cikkek, core::Messages& messages,
               std::string oepFile);
    ~ItemPicker(); // closes as close() does
    ItemPicker(const ItemPicker&) = delete;
    ItemPicker& operator=(const ItemPicker&) = delete;

    // Positions by the parameter. A code that exists: the picker returns it at once (the
    // result), without the list ever being shown.
    std::optional<std::string> start(std::string_view parameter);

    ListSearch& list() { return list_; }
    Detail detail() const { return detailOf(cikkek_); }
    // The fund record of the current item's code; none hides the panel.
    std::optional<FundPanel> fundPanel();

    // Enter or a double click: the current item's code (nine characters).
    std::string choose();
    // Escape or the exit button: nine blanks.
    std::string cancel();
    // Closes the fund master when the picker opened it and restores the item master's order;
    // the current record stays where the user left it.
    void close();

private:
    store::Session& session_;
    store::Table& cikkek_;
    ListSearch list_;
    store::OpenedTables tables_{session_};
    std::string savedOrder_;
    bool closed_ = false;
};

} // namespace wz::masterdata
