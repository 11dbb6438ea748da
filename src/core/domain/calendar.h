#pragma once
// The calendar on the program's one date type, the store's Date (yyyymmdd, 0 the empty date).
#include "core/store/dbf/value.h"

#include <cstdint>

namespace wz::domain {

using store::Date;
using store::daysInMonth;
using store::isLeapYear;

// A real Gregorian date of years 1-9999; the empty date is not valid.
constexpr bool isValid(Date d) {
    return d.valid();
}

// Days since 1970-01-01 and back; only for valid dates.
int64_t toDayNumber(Date d);
Date fromDayNumber(int64_t days);
// The date `days` later (earlier when negative); the empty date stays empty.
Date addDays(Date d, int64_t days);
// The same day `months` later (earlier when negative), the last day of the month where that
// month is shorter; the empty date stays empty.
Date addMonths(Date d, int months);
// 1 = Monday ... 7 = Sunday; 0 for the empty or an invalid date.
int isoWeekday(Date d);

// The last and first day of the month, 1 January of the year; empty stays empty.
Date eom(Date d);
Date bom(Date d);
Date boy(Date d);

} // namespace wz::domain
