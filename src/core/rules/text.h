#pragma once
// Small text routines shared by every form. Texts are UTF-8; "blank" means the space character,
// the padding of fixed-width fields.
#include "core/store/io/ascii.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace wz::core {

std::string_view trimRight(std::string_view s); // trailing blanks dropped
std::string_view trimLeft(std::string_view s);
std::string_view trim(std::string_view s);
// Empty after dropping blanks, as a fixed-width field left blank.
bool isBlank(std::string_view s);
// Equal over the whole length, trailing blanks ignored.
bool sameText(std::string_view a, std::string_view b);
// The last `n` characters (bytes; the callers' texts are digits), the whole text when shorter.
std::string_view rightChars(std::string_view s, size_t n);
using store::asciiUpper;

// The number with `decimals` decimals ("." as the point), padded on the left with "0" to
// `length`; asterisks of that length when it does not fit. The sign is not moved: -5 in three
// gives "0-5", so callers pass counts and amounts that are not negative.
std::string strzero(int64_t number, int length);
std::string strzero(double number, int length, int decimals);
// The same for an exact decimal `units` * 10^-scale, rounded half away from zero.
std::string strzeroScaled(int64_t units, int scale, int length, int decimals);

// The n-th field (from 1) of `text` from character position `start` (from 1) on, fields split by
// `separator` (an ASCII character). Trailing blanks of the text are ignored; n = 0, an empty
// remainder and a field past the last give the empty text.
std::string token(std::string_view text, int start, int n, char separator);

// Trailing blanks dropped: any character other than 0-9. The empty text is not "non-numeric".
bool nemszam(std::string_view text);
// Trailing blanks dropped: only A-Z and 0-9, and not blank.
bool alfanum(std::string_view text);
// Every character exactly as passed (blanks included) a digit or an unaccented letter; the
// empty text passes, a field padded with blanks does not.
bool oep_alfanum(std::string_view text);

} // namespace wz::core
