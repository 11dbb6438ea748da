#pragma once
// Order switching and searching of the item picker and the fund master screen: both list a
// table by code, ISO code or name and search it the same way.
#include "core/rules/messages.h"
#include "core/store/table.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace wz::masterdata {

enum class ListOrder { Code, Iso, Name };

// The tag names behind the three orders.
struct OrderTags {
    std::string code, iso, name;
};
inline const OrderTags kItemTags{"cikk", "cikkiso", "cikknev"};
inline const OrderTags kFundTags{"cikk", "isokod", "cikknev"};

// A parameter that is a code: its first nine characters digits and nine characters trimmed.
bool isCodeParameter(std::string_view parameter);

class ListSearch {
public:
    ListSearch(store::Table& table, OrderTags tags, core::Messages& messages);

    void setOrder(ListOrder order);
    ListOrder order() const { return order_; }
    // Only in name order: the "?" hint and the search field's tooltip.
    bool containsHintShown() const { return order_ == ListOrder::Name; }

    // Enter in "Keresendő minta".
    void search(std::string_view pattern);
    // "Keress tovább".
    void searchOn();
    // Escape in the search field.
    void escape() { searchOnShown_ = false; }
    bool searchOnShown() const { return searchOnShown_; }

    // Positions by a name parameter (the first-word rule); past the end without a message.
    void positionByName(std::string_view parameter);

private:
    bool findContaining(bool fromTop);
    void backTo(uint32_t recno);

    store::Table& table_;
    OrderTags tags_;
    core::Messages& messages_;
    ListOrder order_ = ListOrder::Name;
    std::string contains_;
    bool searchOnShown_ = false;
};

} // namespace wz::masterdata
