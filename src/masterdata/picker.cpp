#include "masterdata/picker.h"

#include "core/rules/text.h"
#include "masterdata/amounts.h"
#include "masterdata/fields.h"

namespace wz::masterdata {
namespace {

bool logicalOr(const store::Table& t, std::string_view f) {
    return hasField(t, f, 'L') && t.logical(f);
}
store::Decimal numberOr(const store::Table& t, std::string_view f) {
    return hasField(t, f) ? t.number(f) : store::Decimal(0, 2);
}

} // namespace

Amounts amountsOf(const store::Decimal& far, const store::Decimal& tbft, std::string_view afa) {
    Amounts a;
    a.far = netAmount(far, "TAM");
    a.tbft = netAmount(tbft, "TAM");
    a.terit = minus(far, tbft);
    a.nettoFar = netAmount(far, afa);
    a.nettoTerit = netAmount(a.terit, afa);
    a.nettoTbft = netAmount(tbft, afa);
    return a;
}

std::string jogcimekCell(const store::Table& t) {
    std::string out;
    for (std::string_view f : {"rhon", "rkgy", "ruba", "r100", "r90"})
        out += logicalOr(t, f) ? "  x  " : "     ";
    return out;
}

Detail detailOf(const store::Table& t) {
    Detail d;
    if (!t.hasRecord()) return d;
    const std::string afa = t.text("afa");
    d.amounts = amountsOf(t.number("far"), t.number("tbft"), afa);
    d.tbsz = t.text("tbsz");
    d.afa = afa;
    d.teljnev = t.trimmed("teljnev");
    d.javitas = logicalOr(t, "cikkjavit");
    d.egyedi = logicalOr(t, "egyedi");
    d.r90ft = numberOr(t, "r90ft");
    d.r100ft = numberOr(t, "r100ft");
    d.ufd = t.date("ufd");
    return d;
}

ItemPicker::ItemPicker(store::Session& session, store::Table& cikkek, core::Messages& messages,
                       std::string oepFile)
    : session_(session), cikkek_(cikkek), list_(cikkek, kItemTags, messages),
      savedOrder_(cikkek.order()) {
    tables_.kinyit(oepFile, "oep", "cikk");
}

ItemPicker::~ItemPicker() {
    try {
        close();
    } catch (...) { // a destructor must not throw; close() is called explicitly on the main path
    }
}

std::optional<std::string> ItemPicker::start(std::string_view parameter) {
    if (isCodeParameter(parameter)) {
        list_.setOrder(ListOrder::Code);
        const std::string code(parameter.substr(0, 9));
        if (cikkek_.seekNear(store::Value(code)) && cikkek_.trimmed("cikk") == code) return code;
        return std::nullopt;
    }
    list_.setOrder(ListOrder::Name);
    if (core::trim(parameter).empty())
        cikkek_.goTop();
    else
        list_.positionByName(parameter);
    return std::nullopt;
}

std::optional<FundPanel> ItemPicker::fundPanel() {
    store::Table* oep = session_.find("oep");
    if (!oep || !cikkek_.hasRecord()) return std::nullopt;
    const std::string code = cikkek_.trimmed("cikk");
    if (code.empty()) return std::nullopt;
    const std::string order = oep->order();
    oep->setOrder("cikk");
    const bool found = oep->seek(code);
    if (!found) {
        oep->setOrder(order);
        return std::nullopt;
    }
    FundPanel p;
    p.amounts = amountsOf(oep->number("far"), oep->number("tbft"), oep->text("afa"));
    p.tbsz = oep->text("tbsz");
    p.afa = oep->text("afa");
    p.cikknev = oep->trimmed("cikknev");
    p.rkgy = oep->logical("rkgy");
    p.rhon = oep->logical("rhon");
    p.ruba = oep->logical("ruba");
    p.r100 = oep->logical("r100");
    p.r90 = oep->logical("r90");
    p.r100ft = numberOr(*oep, "r100ft");
    p.r90ft = oep->number("r90ft");
    p.javitas = logicalOr(*oep, "cikkjavit");
    p.egyedi = logicalOr(*oep, "egyedi");
    p.datum = oep->date("datum");
    p.ufd = oep->date("ufd");
    oep->setOrder(order);
    return p;
}

std::string ItemPicker::choose() {
    if (!cikkek_.hasRecord()) return cancel();
    std::string code = cikkek_.text("cikk");
    code.resize(9, ' ');
    return code;
}

std::string ItemPicker::cancel() {
    return std::string(9, ' ');
}

void ItemPicker::close() {
    if (closed_) return;
    closed_ = true;
    tables_.closeAll();
    const uint32_t recno = cikkek_.recno();
    cikkek_.setOrder(savedOrder_);
    if (recno != 0) cikkek_.goTo(recno);
}

} // namespace wz::masterdata
