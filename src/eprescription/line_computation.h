#pragma once
// The price and support of one loaded line. Loaded prescriptions are never repairs or rentals,
// carry no individual permit and no 100 % war-invalid flag, so only the ordinary branch of the
// entry form's computation applies. Amounts are whole fillér (hundredths of a forint).
#include "core/store/dbf/value.h"

#include <cstdint>
#include <string>

namespace wz::eprescription {

// The item master record of the line's item; all zero and false when the item is missing.
struct MasterItem {
    bool found = false;
    std::string cikknev, kisz, tbsz, afa;
    int64_t far = 0, tbar = 0, tbft = 0, r100ft = 0, r90ft = 0;
    bool rhon = false, rkgy = false, ruba = false, r100 = false, r90 = false;
};

struct LineValues {
    int64_t far = 0, tbar = 0, tbft = 0, kvaft = 0, etbft = 0, etbar = 0;
    int64_t ertek = 0, tbtam = 0, terit = 0;
};

// The fee-cap correction item keeps its own support under titles 5 and 6.
inline constexpr const char* kCapCorrectionItem = "310196026";

// jog 1-9; bdat decides title 3 (an empty date is earlier than any); menny in hundredths.
LineValues computeLine(const MasterItem& item, int jog, store::Date bdat, std::string_view cikk,
                       int64_t menny);

// a * b for two amounts in hundredths, back in hundredths, rounded half away from zero.
int64_t mulHundredths(int64_t a, int64_t b);

} // namespace wz::eprescription
