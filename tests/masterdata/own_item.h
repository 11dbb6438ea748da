#pragma once
// An item of the own item master as the master data tests write it: the domain's item record
// with the values these tests take where they give none.
#include "core/domain/item.h"
#include "core/store/dbf/value.h"

namespace wz::masterdata::test {

inline domain::Money ft(const char* text) {
    return domain::Money::fromDecimal(*store::Decimal::parse(text));
}

inline domain::Item ownItem(domain::Item i) {
    if (i.cikknev.empty()) i.cikknev = "SAJAT";
    if (i.far.isZero()) i.far = ft("500");
    if (i.tbar.isZero()) i.tbar = ft("400");
    if (i.tbft.isZero()) i.tbft = ft("300");
    if (i.tbsz.empty()) i.tbsz = " 80";
    if (i.afa.empty()) i.afa = "  5";
    return i;
}

} // namespace wz::masterdata::test
