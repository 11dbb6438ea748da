/*
 * Does date arithmetic by turning a date into a day count and back, so adding days or finding a
 * weekday is plain integer work across month and year ends. Month steps use a month index instead.
 * toDayNumber and fromDayNumber check nothing, so their callers here test for an empty or invalid
 * date first.
 */
#include "core/domain/calendar.h"

namespace wz::domain {

// Proleptic Gregorian day counting after H. Hinnant's days_from_civil.
int64_t toDayNumber(Date d) {
    int64_t y = d.year();
    const int64_t m = d.month();
    const int64_t day = d.day();
    // Years run from March, so the leap day comes last and shifts no later month; January and
    // February belong to the year before.
    y -= m <= 2 ? 1 : 0;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // With March as month 0, 1 April gives (153 * 1 + 2) / 5 + 1 - 1 = 31, the days in March.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

Date fromDayNumber(int64_t days) {
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t doe = days - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    const int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    return Date(static_cast<int>(y), static_cast<int>(m), static_cast<int>(day));
}

Date addDays(Date d, int64_t days) {
    if (d.empty()) return d;
    return fromDayNumber(toDayNumber(d) + days);
}

Date addMonths(Date d, int months) {
    if (d.empty()) return d;
    // 2024-01-31 plus 1 month: 24288 + 0 + 1 = 24289, so year 2024, month 2, and day 31 is cut to
    // 29.
    const int index = d.year() * 12 + (d.month() - 1) + months;
    const int y = index / 12;
    const int m = index % 12 + 1;
    const int last = daysInMonth(y, m);
    return Date(y, m, d.day() < last ? d.day() : last);
}

int isoWeekday(Date d) {
    if (!isValid(d)) return 0;
    // 1970-01-01 was a Thursday (4).
    const int64_t n = toDayNumber(d);
    // The + 7 keeps the sum positive for days before 1970.
    const int64_t w = ((n % 7) + 7 + 3) % 7; // 0 = Monday
    return static_cast<int>(w) + 1;
}

Date eom(Date d) {
    if (d.empty()) return d;
    return Date(d.year(), d.month(), daysInMonth(d.year(), d.month()));
}

Date bom(Date d) {
    return d.empty() ? d : Date(d.year(), d.month(), 1);
}

Date boy(Date d) {
    return d.empty() ? d : Date(d.year(), 1, 1);
}

} // namespace wz::domain
