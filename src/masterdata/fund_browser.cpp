/*
 * Keeps the fund master and the item master open together, since a product's row style, and with
 * it the take-over, depends on both. The list moves the same fund table that detail, take-over and
 * choice read.
 */
#include "masterdata/fund_browser.h"

namespace wz::masterdata {

FundBrowser::FundBrowser(store::Session& session, core::Messages& messages,
                         const std::string& oepFile, const std::string& itemFile)
    : tables_(session), oep_(tables_.open(oepFile, "oep", "cikknev")),
      cikkek_(tables_.open(itemFile, "cikkek", "cikk")), list_(oep_, kFundTags, messages) {
    list_.setOrder(ListOrder::Name);
    oep_.goTop();
}

FundBrowser::~FundBrowser() {
    try {
        close();
    } catch (...) { // a destructor must not throw; close() is called on the main path
    }
}

bool FundBrowser::takeOver() {
    if (!takeOverShown()) return false;
    masterdata::takeOver(oep_, cikkek_);
    return true;
}

std::string FundBrowser::choose() const {
    if (!oep_.hasRecord()) return std::string(9, ' ');
    std::string code = oep_.text("cikk");
    code.resize(9, ' ');
    return code;
}

void FundBrowser::close() {
    if (closed_) return;
    // Set before closing, so that the destructor does not try again after a closeAll that threw.
    closed_ = true;
    tables_.closeAll();
}

} // namespace wz::masterdata
