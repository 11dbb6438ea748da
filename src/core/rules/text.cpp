/*
 * Trims fixed-width texts, formats numbers as zero-padded fields, splits separated fields and
 * tests character classes. The trimming functions return views into the caller's text, so the
 * result lives no longer than that text. Both number paths end alike: the value becomes an
 * unsigned magnitude, fixedText places the point and sign, and padZero fits it to the width.
 * Integers pass through strzeroScaled with scale 0, while doubles are scaled and rounded in their
 * own overload. A number that does not fit comes back as asterisks instead of an error.
 */
#include "core/rules/text.h"

#include "core/store/dbf/value.h"
#include "core/store/io/ascii.h"
#include "core/store/io/utf8.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace wz::core {

namespace {

using store::isAsciiDigit;
using store::isAsciiLower;
using store::isAsciiUpper;

// Decimal text of a magnitude with `decimals` digits after the point.
std::string fixedText(bool negative, uint64_t magnitude, int decimals) {
    std::string digits = std::to_string(magnitude);
    if (decimals > 0) {
        const auto d = static_cast<size_t>(decimals);
        // Leaves at least one digit before the point: 5 with two decimals becomes "005", then
        // "0.05".
        if (digits.size() <= d) digits.insert(0, d + 1 - digits.size(), '0');
        digits.insert(digits.size() - d, 1, '.');
    }
    // A negative value that rounded to zero loses its sign, so -0.004 at two decimals gives
    // "0.00".
    if (negative && magnitude != 0) digits.insert(0, 1, '-');
    return digits;
}

std::string padZero(std::string text, int length) {
    if (length <= 0) return {};
    const auto len = static_cast<size_t>(length);
    if (text.size() > len) return std::string(len, '*');
    text.insert(0, len - text.size(), '0');
    return text;
}

std::string stars(int length) {
    return std::string(static_cast<size_t>(std::max(length, 0)), '*');
}

} // namespace

std::string_view trimRight(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

std::string_view trimLeft(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    return s;
}

std::string_view trim(std::string_view s) {
    return trimLeft(trimRight(s));
}

bool isBlank(std::string_view s) {
    return trimRight(s).empty();
}

bool sameText(std::string_view a, std::string_view b) {
    return trimRight(a) == trimRight(b);
}

std::string_view rightChars(std::string_view s, size_t n) {
    // The size test comes first because the unsigned subtraction would wrap for a text shorter
    // than n.
    return s.size() <= n ? s : s.substr(s.size() - n);
}

std::string strzero(int64_t number, int length) {
    return strzeroScaled(number, 0, length, 0);
}

std::string strzero(double number, int length, int decimals) {
    if (decimals < 0) decimals = 0;
    if (!std::isfinite(number) || decimals > 18) return stars(length);
    // A few units in the last place upwards, so that 2.675 (stored as 2.67499...) rounds as
    // written.
    const double exact = std::fabs(number) * std::pow(10.0, decimals);
    const double scaled = std::round(exact * (1.0 + 4 * std::numeric_limits<double>::epsilon()));
    // The limit lies just under 2^63, so the cast to uint64_t below stays in range.
    if (scaled >= 9.2e18) return stars(length);
    return padZero(fixedText(number < 0, static_cast<uint64_t>(scaled), decimals), length);
}

std::string strzeroScaled(int64_t units, int scale, int length, int decimals) {
    if (decimals < 0) decimals = 0;
    if (scale < 0) scale = 0;
    // The store's decimals round half away from zero; a value no int64 holds at `decimals`
    // decimals is longer than any field.
    const auto r = store::Decimal(units, scale).rescaled(decimals);
    if (!r) return stars(length);
    const int64_t v = r->units();
    // Negating in unsigned arithmetic also works for the smallest int64, whose magnitude no int64
    // can hold.
    const uint64_t mag = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    return padZero(fixedText(units < 0, mag, decimals), length);
}

std::string token(std::string_view text, int start, int n, char separator) {
    text = trimRight(text);
    if (n <= 0) return {};
    // The start position counts characters, so skip whole UTF-8 sequences.
    size_t pos = 0;
    for (int i = 1; i < start && pos < text.size(); ++i) {
        ++pos;
        while (pos < text.size() && store::isUtf8Continuation(text[pos])) ++pos;
    }
    std::string_view rest = text.substr(pos);
    if (rest.empty()) return {};
    for (int field = 1;; ++field) {
        const size_t cut = rest.find(separator);
        // Tested before the missing separator is, since the last field has none after it and then
        // takes the whole rest. From position 4 of "ab;cd;ef", field 2 is "ef" and field 3 is
        // empty.
        if (field == n) return std::string(rest.substr(0, cut));
        if (cut == std::string_view::npos) return {};
        rest.remove_prefix(cut + 1);
    }
}

// Only trailing blanks are forgiven: "12 " gives false, " 12" gives true.
bool nemszam(std::string_view text) {
    for (char c : trimRight(text))
        if (!isAsciiDigit(c)) return true;
    return false;
}

bool alfanum(std::string_view text) {
    text = trimRight(text);
    if (text.empty()) return false;
    for (char c : text)
        if (!isAsciiDigit(c) && !isAsciiUpper(c)) return false;
    return true;
}

bool oep_alfanum(std::string_view text) {
    for (char c : text)
        if (!isAsciiDigit(c) && !isAsciiUpper(c) && !isAsciiLower(c)) return false;
    return true;
}

} // namespace wz::core
