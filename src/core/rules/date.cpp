/*
 * Converts between yyyymmdd text and the Date number, and names weekdays in full or in three
 * letters. Bad input never throws here: it gives the empty date or the empty text.
 */
#include "core/rules/date.h"

#include <array>

namespace wz::core {

Date stod(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (text.size() != 8) return {};
    // Eight digits reach at most 99999999, so the sum fits in 32 bits.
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
// Keeps a plain literal from being ambiguous between the string and string_view overloads. The
// pointer must not be null.
Date stod(const char* text) {
    return stod(std::string_view(text));
}

std::string dtos(Date d) {
    if (d.empty()) return std::string(8, ' ');
    std::string s(8, '0');
    int32_t v = d.ymd;
    // Fills from the right: for 20241230 the last digit, 0, goes to index 7 and the leading 2 to
    // index 0.
    for (int i = 7; i >= 0; --i) {
        s[static_cast<size_t>(i)] = static_cast<char>('0' + v % 10);
        v /= 10;
    }
    return s;
}

std::string_view weekdayName(int day) {
    static constexpr std::array<std::string_view, 7> kNames = {
        "Hétfő", "Kedd", "Szerda", "Csütörtök", "Péntek", "Szombat", "Vasárnap"};
    if (day < 1 || day > 7) return {};
    return kNames[static_cast<size_t>(day - 1)];
}

std::string_view cdow_h(Date d) {
    return weekdayName(isoWeekday(d));
}

std::string_view nap3(Date sysdat, int day) {
    static constexpr std::array<std::string_view, 7> kNames = {"HET", "KED", "SZE", "CSU",
                                                               "PEN", "SZO", "VAS"};
    if (day == 0) day = isoWeekday(sysdat);
    if (day < 1 || day > 7) return {};
    return kNames[static_cast<size_t>(day - 1)];
}

} // namespace wz::core
