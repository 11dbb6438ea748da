#pragma once
// Calendar dates as the program's rules see them: yyyymmdd in one int, 0 being the empty date.
// The same representation as the store's Date, so converting is a copy of `ymd`.
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace wz::core {

struct Date {
    int32_t ymd = 0;
    constexpr Date() = default;
    constexpr explicit Date(int32_t yyyymmdd) : ymd(yyyymmdd) {}
    constexpr Date(int y, int m, int d) : ymd(y * 10000 + m * 100 + d) {}
    constexpr bool empty() const { return ymd == 0; }
    constexpr int year() const { return ymd / 10000; }
    constexpr int month() const { return ymd / 100 % 100; }
    constexpr int day() const { return ymd % 100; }
    friend auto operator<=>(const Date&, const Date&) = default;
};

bool isLeapYear(int year);
int daysInMonth(int year, int month); // 0 for a month outside 1-12
// A real Gregorian date of years 1-9999; the empty date is not valid.
bool isValid(Date d);

// Days since 1970-01-01 and back; only for valid dates.
int64_t toDayNumber(Date d);
Date fromDayNumber(int64_t days);
// The date `days` later (earlier when negative); the empty date stays empty.
Date addDays(Date d, int64_t days);
// 1 = Monday ... 7 = Sunday; 0 for the empty or an invalid date.
int isoWeekday(Date d);

// The last and first day of the month, 1 January of the year; empty stays empty.
Date eom(Date d);
Date bom(Date d);
Date boy(Date d);

// An eight-digit yyyymmdd text (surrounding blanks allowed) as a date; anything else, including
// an impossible date, gives the empty date.
Date stod(std::string_view text);
// Without this, a std::string argument would pick std::stod through argument-dependent lookup
// and silently parse a double; with it such a call is ambiguous, so write wz::core::stod.
Date stod(const std::string& text);
Date stod(const char* text);
// yyyymmdd for files and keys; eight blanks for the empty date so fixed-width records keep
// their columns.
std::string dtos(Date d);

// "Hétfő" ... "Vasárnap"; empty text for the empty date.
std::string_view cdow_h(Date d);
// Three unaccented capitals naming a weekday, 1 = "HET" ... 7 = "VAS". Day 0 stands for the
// weekday of `sysdat` (the date at start-up); any other number gives the empty text.
std::string_view nap3(Date sysdat, int day = 0);

} // namespace wz::core
