/*
 * Pads short codes to three characters and capitalizes Hungarian text straight from its UTF-8
 * bytes, without consulting a locale.
 */
#include "core/domain/text.h"

#include <array>
#include <utility>

namespace wz::domain {

std::string code3(std::string_view text, char fill) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    // The size test keeps the unsigned 3 - size from wrapping on a longer text; an empty or blank
    // text becomes three fill characters.
    std::string out(text.size() < 3 ? 3 - text.size() : 0, fill);
    out += text;
    return out;
}

std::string code3(long long number, char fill) {
    return code3(std::to_string(number), fill);
}

std::string hungarianUpper(std::string_view utf8) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 9> kPairs = {{
        {"á", "Á"},
        {"é", "É"},
        {"í", "Í"},
        {"ó", "Ó"},
        {"ö", "Ö"},
        {"ő", "Ő"},
        {"ú", "Ú"},
        {"ü", "Ü"},
        {"ű", "Ű"},
    }};
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const char c = utf8[i];
        if (c >= 'a' && c <= 'z') {
            out += static_cast<char>(c - 'a' + 'A');
            ++i;
            continue;
        }
        bool done = false;
        // Every accented letter in the table starts with a byte of 0x80 or above, so plain ASCII
        // skips the search.
        if (static_cast<unsigned char>(c) >= 0x80) {
            for (const auto& [lower, upper] : kPairs) {
                if (utf8.substr(i, lower.size()) == lower) {
                    out += upper;
                    i += lower.size();
                    done = true;
                    break;
                }
            }
        }
        // An unmatched byte is copied alone. The remaining bytes of its character follow the same
        // way, since a continuation byte cannot begin a table entry.
        if (!done) out += utf8[i++];
    }
    return out;
}

} // namespace wz::domain
