/*
 * Places the item table by a typed parameter, turns the current record into the values a panel
 * shows, and hands the chosen code back as a fixed-length string. The item table belongs to the
 * caller, so its order is saved at construction and put back by close(). The fund table is
 * borrowed for a single lookup at a time. Both kinds of panel data go through the same fill
 * routine, so their amounts are worked out alike.
 */
#include "masterdata/picker.h"

#include "core/domain/item.h"
#include "core/rules/text.h"
#include "masterdata/fields.h"

namespace wz::masterdata {
namespace {

using domain::Money;

// Each net amount is taken from its own gross, not from the other nets. At a rate of 27, far 1270
// and tbft 635 give terit 635 and nets of 1000, 500 and 500.
Amounts amountsOf(Money far, Money tbft, std::string_view afa) {
    const int rate = domain::vatRate(afa);
    const Money terit = far - tbft;
    Amounts a;
    a.far = far.toDecimal();
    a.tbft = tbft.toDecimal();
    a.terit = terit.toDecimal();
    a.nettoFar = far.netOfVat(rate).toDecimal();
    a.nettoTerit = terit.netOfVat(rate).toDecimal();
    a.nettoTbft = tbft.netOfVat(rate).toDecimal();
    return a;
}

void fillDetail(Detail& d, const domain::Item& item) {
    d.amounts = amountsOf(item.far, item.tbft, item.afa);
    d.tbsz = item.tbsz;
    d.afa = item.afa;
    d.teljnev = item.teljnev;
    d.javitas = item.cikkjavit;
    d.egyedi = item.egyedi;
    d.r90ft = item.r90ft.toDecimal();
    d.r100ft = item.r100ft.toDecimal();
    d.ufd = item.ufd;
}

} // namespace

Amounts amountsOf(const store::Decimal& far, const store::Decimal& tbft, std::string_view afa) {
    return amountsOf(Money::fromDecimal(far), Money::fromDecimal(tbft), afa);
}

std::string jogcimekCell(const store::Table& t) {
    std::string out;
    for (std::string_view f : {"rhon", "rkgy", "ruba", "r100", "r90"})
        out += domain::logicalOrFalse(t, f) ? "  x  " : "     ";
    return out;
}

Detail detailOf(const store::Table& t) {
    Detail d;
    if (t.hasRecord()) fillDetail(d, domain::readItem(t));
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
        // The near seek may stop on a neighbouring code, so only an equal trimmed code counts as
        // found.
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
    // The order is changed just for the seek and put back on both ways out, found or not.
    const std::string order = oep->order();
    oep->setOrder("cikk");
    const bool found = oep->seek(code);
    if (!found) {
        oep->setOrder(order);
        return std::nullopt;
    }
    const domain::Item item = domain::readItem(*oep);
    FundPanel p;
    fillDetail(p, item);
    p.cikknev = item.cikknev;
    p.rkgy = item.rkgy;
    p.rhon = item.rhon;
    p.ruba = item.ruba;
    p.r100 = item.r100;
    p.r90 = item.r90;
    p.datum = item.datum;
    oep->setOrder(order);
    return p;
}

std::string ItemPicker::choose() {
    if (!cikkek_.hasRecord()) return cancel();
    std::string code = cikkek_.text("cikk");
    // Padding gives the result the same nine-character length that cancel() returns.
    code.resize(9, ' ');
    return code;
}

std::string ItemPicker::cancel() {
    return std::string(9, ' ');
}

void ItemPicker::close() {
    // The flag is set before any work, so the destructor does nothing after an explicit close().
    if (closed_) return;
    closed_ = true;
    tables_.closeAll();
    // The record number is read before the order changes; 0 means there is no record to return to.
    const uint32_t recno = cikkek_.recno();
    cikkek_.setOrder(savedOrder_);
    if (recno != 0) cikkek_.goTo(recno);
}

} // namespace wz::masterdata
