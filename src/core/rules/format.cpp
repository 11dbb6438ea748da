/*
 * Converts amounts and dates between their stored form and the text a user sees or types. Amounts
 * are whole numbers of hundredths, so no floating point is involved. The parsers return nullopt
 * for text they refuse, which keeps a refusal apart from a zero amount or an empty date.
 */
#include "core/rules/format.h"

#include "core/rules/text.h"

#include <limits>

namespace wz::core {

std::string formatAmount(Filler amount) {
    const bool negative = amount < 0;
    // Negating in unsigned arithmetic also works for the smallest Filler, whose magnitude does not
    // fit the signed type.
    const uint64_t mag =
        negative ? 0 - static_cast<uint64_t>(amount) : static_cast<uint64_t>(amount);
    const std::string whole = std::to_string(mag / 100);
    std::string out;
    if (negative) out += '-';
    for (size_t i = 0; i < whole.size(); ++i) {
        // A blank goes in when the digits still to come are a multiple of three: 1234567 gets one
        // before index 1 and one before index 4.
        if (i > 0 && (whole.size() - i) % 3 == 0) out += ' ';
        out += whole[i];
    }
    const auto cents = static_cast<int>(mag % 100);
    out += ',';
    out += static_cast<char>('0' + cents / 10);
    out += static_cast<char>('0' + cents % 10);
    return out;
}

std::string formatMoney(Filler amount) {
    return formatAmount(amount) + " Ft";
}

std::optional<Filler> parseAmount(std::string_view text) {
    std::string s;
    for (char c : text)
        if (c != ' ') s += c;
    std::string_view v = s;
    if (v.ends_with("Ft")) v.remove_suffix(2);
    bool negative = false;
    if (!v.empty() && (v.front() == '-' || v.front() == '+')) {
        negative = v.front() == '-';
        v.remove_prefix(1);
    }
    if (v.empty()) return std::nullopt;
    uint64_t whole = 0;
    size_t i = 0;
    for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i) {
        // Leaves room for one more digit, so the multiplication below cannot wrap around.
        if (whole > (std::numeric_limits<uint64_t>::max() - 9) / 10) return std::nullopt;
        whole = whole * 10 + static_cast<uint64_t>(v[i] - '0');
    }
    const bool hadWhole = i > 0;
    int cents = 0, decimals = 0;
    if (i < v.size() && (v[i] == ',' || v[i] == '.')) {
        for (++i; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i) {
            if (++decimals > 2) return std::nullopt;
            cents = cents * 10 + (v[i] - '0');
        }
        // One decimal means tenths: "12,5" has 5 here and needs 50 hundredths.
        if (decimals == 1) cents *= 10;
    }
    // Refuses leftover characters and a separator without digits. "5," still gives 500 and ",5"
    // gives 50.
    if (i != v.size() || (!hadWhole && decimals == 0)) return std::nullopt;
    constexpr auto kMax = static_cast<uint64_t>(std::numeric_limits<Filler>::max());
    // Solved for `whole`, so the limit is tested before whole * 100 + cents is computed and could
    // overflow.
    if (whole > (kMax - static_cast<uint64_t>(cents)) / 100) return std::nullopt;
    const auto mag = static_cast<Filler>(whole * 100 + static_cast<uint64_t>(cents));
    return negative ? -mag : mag;
}

std::string formatDate(Date d) {
    if (d.empty()) return {};
    const std::string s = dtos(d);
    return s.substr(0, 4) + '.' + s.substr(4, 2) + '.' + s.substr(6, 2);
}

std::optional<Date> parseDate(std::string_view text) {
    text = trim(text);
    // Trimming has already taken the outer blanks off the empty mask, so its shortened form is
    // compared.
    if (text.empty() || text == ".  .") return Date{};
    if (text.size() != 10 || text[4] != '.' || text[7] != '.') return std::nullopt;
    int32_t v = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (i == 4 || i == 7) continue;
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        v = v * 10 + (text[i] - '0');
    }
    const Date d(v);
    if (!isValid(d)) return std::nullopt;
    return d;
}

} // namespace wz::core
