#pragma once
// Letter case and digits of the ASCII range alone, the same in every locale: names of tables,
// fields, tags and files, keywords and codes. Bytes outside A-Z, a-z (UTF-8 included) are kept
// as they are; Hungarian letters go through the collator, never through these.
#include <string>
#include <string_view>

namespace wz::store {

constexpr bool isAsciiUpper(char c) {
    return c >= 'A' && c <= 'Z';
}
constexpr bool isAsciiLower(char c) {
    return c >= 'a' && c <= 'z';
}
constexpr bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}
constexpr char asciiLower(char c) {
    return isAsciiUpper(c) ? char(c - 'A' + 'a') : c;
}
constexpr char asciiUpper(char c) {
    return isAsciiLower(c) ? char(c - 'a' + 'A') : c;
}

inline std::string asciiLower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = asciiLower(c);
    return out;
}
inline std::string asciiUpper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = asciiUpper(c);
    return out;
}

// Not empty, and 0-9 only: no blank, sign or point.
constexpr bool allDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!isAsciiDigit(c)) return false;
    return true;
}

} // namespace wz::store
