#pragma once
// The next settlement period of an organisation.
#include "core/rules/date.h"
#include "core/rules/messages.h"

#include <string_view>

namespace wz::core {

struct Period {
    Date datum1;
    Date datum2; // empty when the last closed period does not end on a period boundary
    friend bool operator==(const Period&, const Period&) = default;
};

// From `tbzar`, the end of the last closed period, and `tbdb`, the settlements per month ("1",
// "2" or "4"; anything else counts as "4"). Periods are the month; 1-15 and 16-end; or 1-7,
// 8-15, 16-23 and 24-end. An empty `tbzar` gives an empty period.
Period idoszak(Date tbzar, std::string_view tbdb);

inline constexpr std::string_view kClosedPeriodRefusal =
    "Lezárt elszámolási időszakba eső tétel! Nem módosítható!";

// Whether a prescription settled on `datum` lies in the closed periods ending at `tbzar`; an
// empty date on either side closes nothing.
bool inClosedPeriod(Date datum, Date tbzar);
// inClosedPeriod, after telling the user so: what is asked before a prescription is changed.
bool refuseClosedPeriod(Date datum, Date tbzar, Messages& messages);

} // namespace wz::core
