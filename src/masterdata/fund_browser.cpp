#include "masterdata/fund_browser.h"

namespace wz::masterdata {
namespace {

store::Table& opened(store::Session& s, std::string& list, const std::string& file,
                     std::string_view alias, std::string_view order) {
    list += s.kinyit(file, alias, order);
    return s.table(alias);
}

} // namespace

FundBrowser::FundBrowser(store::Session& session, core::Messages& messages,
                         const std::string& oepFile, const std::string& itemFile)
    : session_(session), oep_(opened(session, opened_, oepFile, "oep", "cikknev")),
      cikkek_(opened(session, opened_, itemFile, "cikkek", "cikk")),
      list_(oep_, kFundTags, messages) {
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
    closed_ = true;
    session_.becsuk(opened_);
}

} // namespace wz::masterdata
