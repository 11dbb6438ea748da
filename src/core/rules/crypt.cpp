#include "core/rules/crypt.h"

#include <array>

namespace wz::core {

namespace {

using Table = std::array<char, 256>;

constexpr Table makeTable(std::string_view from, std::string_view to) {
    Table t{};
    for (size_t i = 0; i < t.size(); ++i) t[i] = static_cast<char>(i);
    for (size_t i = 0; i < from.size(); ++i) t[static_cast<unsigned char>(from[i])] = to[i];
    return t;
}

constexpr Table kForward = makeTable(kCryptPlain, kCryptImage);
constexpr Table kBackward = makeTable(kCryptImage, kCryptPlain);

// Both tables must be permutations, or a stored code would not come back.
constexpr bool isBijection(const Table& a, const Table& b) {
    for (size_t i = 0; i < a.size(); ++i)
        if (static_cast<unsigned char>(b[static_cast<unsigned char>(a[i])]) != i) return false;
    return true;
}
static_assert(kCryptPlain.size() == 62 && kCryptImage.size() == 62);
static_assert(isBijection(kForward, kBackward));

// UTF-8 of the Windows-1250 characters the normalisation names.
constexpr std::string_view kCacute = "\xC4\x86"; // Ć, byte 198
constexpr std::string_view kAacute = "\xC3\x81"; // Á, byte 193
constexpr std::string_view kZacute = "\xC5\xB9"; // Ź, byte 143
constexpr std::string_view kTcaron = "\xC5\xA4"; // Ť, byte 141

std::string substitute(std::string_view text, const Table& table) {
    std::string out(text);
    // Bytes of multi-byte UTF-8 sequences are never ASCII, so they map to themselves.
    for (char& c : out) c = table[static_cast<unsigned char>(c)];
    return out;
}

} // namespace

std::string crypt(std::string_view text) {
    std::string norm;
    norm.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const std::string_view rest = text.substr(i);
        if (rest.starts_with(kCacute)) {
            norm += kAacute;
            i += kCacute.size();
        } else if ((rest.starts_with(kZacute) || rest.starts_with(kTcaron)) && rest.size() > 2 &&
                   rest[2] == '\n') {
            i += 3;
        } else {
            norm += text[i++];
        }
    }
    return substitute(norm, kForward);
}

std::string decrypt(std::string_view text) {
    return substitute(text, kBackward);
}

} // namespace wz::core
