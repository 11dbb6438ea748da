#pragma once
// The days on which the fund's rules changed, each defined once.
#include "core/store/dbf/value.h"

namespace wz::domain {

// From this day public-care support reaches the reference price instead of the full price
// (judged by the redemption date), and a prescription written on or after it must carry the
// long barcode.
inline constexpr store::Date kReferencePriceFrom(2006, 7, 1);
// The prescription fee line is charged on Eü.kiemelt prescriptions delivered from this day
// until the day before kCopaymentCapFrom.
inline constexpr store::Date kPrescriptionFeeFrom(2007, 3, 29);
// The settlement's 2009 rules (general VAT 25 %, the period fields, substitution and prescribed
// quantity required) apply to periods from this day.
inline constexpr store::Date kRules2009From(2009, 7, 1);
// The first day without the prescription fee; from this day the co-payment cap correction
// applies.
inline constexpr store::Date kCopaymentCapFrom(2009, 8, 16);
// A prescription written from this day may be redeemed within 90 days, before it within 30.
inline constexpr store::Date kRedemption90DaysFrom(2011, 1, 1);
// The settlement's 2012 rules (general VAT 27 %) apply to periods from this day.
inline constexpr store::Date kRules2012From(2012, 1, 1);

} // namespace wz::domain
