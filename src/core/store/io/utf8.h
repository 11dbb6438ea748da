#pragma once
// Characters of a UTF-8 text, counted as a field of the single-byte code page counts them: a
// continuation byte belongs to the character before it.
#include <cstddef>
#include <string>
#include <string_view>

namespace wz::store {

constexpr bool isUtf8Continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

constexpr size_t utf8Length(std::string_view s) {
    size_t n = 0;
    for (char c : s)
        if (!isUtf8Continuation(c)) ++n;
    return n;
}

// The first `n` characters, the whole text when it is shorter; a character is never cut.
inline std::string utf8Prefix(std::string_view s, size_t n) {
    size_t seen = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (isUtf8Continuation(s[i])) continue;
        if (seen == n) return std::string(s.substr(0, i));
        ++seen;
    }
    return std::string(s);
}

} // namespace wz::store
