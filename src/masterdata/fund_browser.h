#pragma once
// The fund master screen without its widgets: the tables it opens, its list's search, what its
// detail shows, the take-over and its result.
#include "core/rules/messages.h"
#include "core/store/opened_tables.h"
#include "core/store/session.h"
#include "masterdata/list_search.h"
#include "masterdata/picker.h"
#include "masterdata/takeover.h"

#include <string>

namespace wz::masterdata {

class FundBrowser {
public:
    // Opens the fund master shared in name order and the item master shared in code order
    // (each unless the session has it open), on the first product.
    FundBrowser(store::Session& session, core::Messages& messages, const std::string& oepFile,
                const std::string& itemFile);
    ~FundBrowser(); // closes the tables it opened
    FundBrowser(const FundBrowser&) = delete;
    FundBrowser& operator=(const FundBrowser&) = delete;

    store::Table& fund() { return oep_; }
    ListSearch& list() { return list_; }
    Detail detail() const { return detailOf(oep_); }
    FundRowStyle rowStyle() { return fundRowStyle(oep_, cikkek_); }
    // "Beléptetés a saját törzsbe" shows only for a product not yet in the own item master.
    bool takeOverShown() { return oep_.hasRecord() && !rowStyle().green; }
    // The button: refused (false) when it would not show.
    bool takeOver();
    // Enter or a double click: the product's code; Escape or the exit button: nine blanks.
    std::string choose() const;
    void close();

private:
    store::OpenedTables tables_; // before the tables it opens
    store::Table& oep_;
    store::Table& cikkek_;
    ListSearch list_;
    bool closed_ = false;
};

} // namespace wz::masterdata
