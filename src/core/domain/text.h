#pragma once
// The two text rules of the fund's codes and names that every subsystem applies the same way.
#include <string>
#include <string_view>

namespace wz::domain {

// A three-character code (support type, VAT rate) as it is stored: the text without surrounding
// blanks, right-aligned with `fill` in three characters; a longer text is kept whole.
std::string code3(std::string_view text, char fill = ' ');
// A number written as such a code: 5 is "  5", 27 is " 27".
std::string code3(long long number, char fill = ' ');

// Capitals of a UTF-8 text: a-z and the accented letters of Hungarian (á é í ó ö ő ú ü ű);
// every other character as it is.
std::string hungarianUpper(std::string_view utf8);

} // namespace wz::domain
