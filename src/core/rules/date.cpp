#include "core/rules/date.h"

#include <array>

namespace wz::core {

bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month) {
    static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    if (month == 2 && isLeapYear(year)) return 29;
    return kDays[static_cast<size_t>(month - 1)];
}

bool isValid(Date d) {
    if (d.ymd <= 0) return false;
    int y = d.year(), m = d.month(), day = d.day();
    return y >= 1 && y <= 9999 && day >= 1 && day <= daysInMonth(y, m);
}

// Proleptic Gregorian day counting after H. Hinnant's days_from_civil.
int64_t toDayNumber(Date d) {
    int64_t y = d.year();
    const int64_t m = d.month();
    const int64_t day = d.day();
    y -= m <= 2 ? 1 : 0;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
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

int isoWeekday(Date d) {
    if (!isValid(d)) return 0;
    // 1970-01-01 was a Thursday (4).
    const int64_t n = toDayNumber(d);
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

Date stod(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (text.size() != 8) return {};
    int32_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return {};
        v = v * 10 + (c - '0');
    }
    Date d(v);
    return isValid(d) ? d : Date{};
}

Date stod(const std::string& text) {
    return stod(std::string_view(text));
}
Date stod(const char* text) {
    return stod(std::string_view(text));
}

std::string dtos(Date d) {
    if (d.empty()) return std::string(8, ' ');
    std::string s(8, '0');
    int32_t v = d.ymd;
    for (int i = 7; i >= 0; --i) {
        s[static_cast<size_t>(i)] = static_cast<char>('0' + v % 10);
        v /= 10;
    }
    return s;
}

std::string_view cdow_h(Date d) {
    static constexpr std::array<std::string_view, 7> kNames = {
        "Hétfő", "Kedd", "Szerda", "Csütörtök", "Péntek", "Szombat", "Vasárnap"};
    const int w = isoWeekday(d);
    return w == 0 ? std::string_view{} : kNames[static_cast<size_t>(w - 1)];
}

std::string_view nap3(Date sysdat, int day) {
    static constexpr std::array<std::string_view, 7> kNames = {"HET", "KED", "SZE", "CSU",
                                                               "PEN", "SZO", "VAS"};
    if (day == 0) day = isoWeekday(sysdat);
    if (day < 1 || day > 7) return {};
    return kNames[static_cast<size_t>(day - 1)];
}

} // namespace wz::core
