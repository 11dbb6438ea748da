#pragma once
// The scrambling of codes kept in tables and files (the settling code `tbkod` of `ceg`).
#include <string>
#include <string_view>

namespace wz::core {

// The 62 letters and digits in the order the substitution table is written.
inline constexpr std::string_view kCryptPlain =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// Their images. Stored codes can only be read back with this very table: never change it.
inline constexpr std::string_view kCryptImage =
    "qGd5AhMVPngBU6euoK3x2f40TaNwizXCOEZmHDjSL8syrJltQvR7ck9WIbYp1F";

// Substitutes letters and digits, leaving every other character as it is. Before that, "Ć"
// becomes "Á" and the pairs "Ź" + LF and "Ť" + LF are dropped (text as UTF-8).
std::string crypt(std::string_view text);
// The inverse substitution, without any normalisation.
std::string decrypt(std::string_view text);

} // namespace wz::core
