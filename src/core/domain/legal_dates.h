#pragma once
// The days on which the fund's rules changed, each defined once.
#include "core/store/dbf/value.h"

namespace wz::domain {

// From this day public-care support reaches the reference price instead of the full price
// (judged by the redemption date), and a prescription written on or after it must carry the
// long barcode.
inline constexpr store::Date kReferencePriceFrom(2006, 7, 1);
// The prescription fee line was charged on Eü.kiemelt prescriptions delivered from this day...
inline constexpr store::Date kPrescriptionFeeFrom(2007, 3, 29);
// ...until the day before this one; from this day the co-payment cap correction applies.
inline constexpr store::Date kCopaymentCapFrom(2009, 8, 16);

} // namespace wz::domain
