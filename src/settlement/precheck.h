#pragma once
// The pre-check of one prescription before it is settled: the first failing check decides the
// error code (1 mandatory field, 2 dates or identifiers, 3 an item, 4 a repeated prescription
// code) and the text the error list shows.
#include "settlement/duplicate_codes.h"
#include "settlement/prescription.h"

#include <functional>
#include <string>

namespace wz::settlement {

struct CheckContext {
    core::Date datum1, datum2;
    // The diagnosis master is there and the user asked for the check.
    bool checkBno = false;
    std::function<bool(std::string_view bno, core::Date date)> bnoValid;
    std::function<ItemMaster(std::string_view cikk)> master;
};

struct CheckResult {
    int code = 0; // 0 when the prescription passes
    std::string text;
};

// Checks the prescription; on a pass of a prescription that is not a correction its code is
// registered, so a later prescription with the same code fails with code 4.
CheckResult ellen1(const Prescription& p, const CheckContext& ctx, DuplicateCodes& forvos);

// The position of an item (from 1) as the error texts show it: one digit, "*" from 10 on.
std::string itemPosition(size_t n);

} // namespace wz::settlement
