#pragma once
// The xBase date routines of the rules: text to date and back, weekday names.
#include "core/domain/calendar.h"

#include <string>
#include <string_view>

namespace wz::core {

// The program's one date type and its calendar, under the names the rules use.
using domain::addDays;
using domain::addMonths;
using domain::bom;
using domain::boy;
using domain::daysInMonth;
using domain::eom;
using domain::fromDayNumber;
using domain::isLeapYear;
using domain::isoWeekday;
using domain::isValid;
using domain::toDayNumber;
using store::Date;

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
// The Hungarian name of a weekday, 1 = "Hétfő" ... 7 = "Vasárnap"; any other number gives the
// empty text.
std::string_view weekdayName(int day);
// Three unaccented capitals naming a weekday, 1 = "HET" ... 7 = "VAS". Day 0 stands for the
// weekday of `sysdat` (the date at start-up); any other number gives the empty text.
std::string_view nap3(Date sysdat, int day = 0);

} // namespace wz::core
