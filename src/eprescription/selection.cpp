/*
 * Decides which rows of an export are taken, reshapes their ids, codes and serials, and judges
 * their numbers. The functions keep no state and open no table, so facts such as whether an id is
 * already recorded come in through RowFacts. checkNumber yields a fault, numberProblem puts it
 * into words, and problemText appends such words after the date, id and item problems.
 * hundredthsOf is the lenient reader, taking the leading number of a text that checkNumber would
 * refuse.
 */
#include "eprescription/selection.h"

#include "core/rules/text.h"
#include "core/store/dbf/value.h"

namespace wz::eprescription {
namespace {

bool has(std::string_view s, std::string_view word) {
    return s.find(word) != std::string_view::npos;
}

} // namespace

// Pairs are tested before their single words, or "KGY KIE" would give 5 instead of 8. Matching is
// case-sensitive, so the text must arrive upper-cased; one with none of the words gives 9.
int jognum(std::string_view t) {
    const bool kgy = has(t, "KGY");
    const bool kie = has(t, "KIE");
    const bool eme = has(t, "EME");
    if (has(t, "NORM")) return 1;
    if (has(t, "HONV")) return 2;
    if (kgy && kie) return 8;
    if (kgy && eme) return 7;
    if (kie) return 5;
    if (eme) return 6;
    if (kgy) return 3;
    if (has(t, "BALES")) return 4;
    return 9;
}

bool statusSelected(std::string_view rpsta) {
    const std::string up = core::asciiUpper(rpsta);
    return has(up, "ADOTT") || has(up, "ETAX") || has(up, "ALATT");
}

std::string normaliseId(std::string_view id) {
    // The empty test has to come first, since front() needs a character.
    if (id.empty() || id.front() == '2') return std::string(id);
    return std::string(id.substr(1));
}

std::string normaliseCode(std::string_view code) {
    if (code.empty() || (code.front() >= '0' && code.front() <= '9')) return std::string(code);
    return std::string(code.substr(1));
}

std::string normaliseStampSerial(std::string_view serial) {
    const std::string_view s = core::trim(serial);
    if (s.size() > 2) return "00";
    if (s.size() == 1) return "0" + std::string(s);
    return std::string(s);
}

std::string zeroFilled(std::string_view value, size_t width) {
    std::string digits;
    for (char c : value)
        if (c != ' ') digits += c;
    // Only blanks were dropped, so "12 345" at width 9 becomes "000012345", while a text of blanks
    // alone ends here as empty.
    if (digits.empty()) return {};
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    return digits.substr(digits.size() - width);
}

std::string pointsToCommas(std::string_view value) {
    std::string out(value);
    for (char& c : out)
        if (c == '.') c = ',';
    return out;
}

long long hundredthsOf(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    long long whole = 0;
    int digits = 0;
    // More than twelve digits is no quantity or price; the rest is left out.
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        // Twelve digits keep whole * 100 + fraction well inside a long long.
        if (digits < 12) whole = whole * 10 + (text[i] - '0');
        ++digits;
        ++i;
    }
    long long fraction = 0;
    if (i < text.size() && (text[i] == ',' || text[i] == '.')) {
        ++i;
        int k = 0;
        int third = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            if (k < 2) fraction = fraction * 10 + (text[i] - '0');
            if (k == 2) third = text[i] - '0';
            ++k;
            ++i;
        }
        if (k == 1) fraction *= 10;
        // The carry needs no special case: "-1,995" gives whole 1 and fraction 99 + 1 = 100, so
        // 200, and the sign makes it -200.
        if (third >= 5) ++fraction; // half away from zero, as stored amounts round
    }
    const long long v = whole * 100 + fraction;
    return negative ? -v : v;
}

NumberFault checkNumber(std::string_view text, NumberField field, bool negativeAllowed) {
    const std::string_view t = core::trim(text);
    if (t.empty()) return NumberFault::None;
    const std::optional<store::Decimal> value = store::Decimal::parse(t);
    if (!value) return NumberFault::NotANumber;
    if (value->units() < 0 && !negativeAllowed) return NumberFault::Negative;
    const std::optional<store::Decimal> stored = value->rescaled(field.decimals);
    if (!stored) return NumberFault::TooLarge;
    std::string shown = stored->toString();
    // Positive numbers are charged for a sign too: at width 8 with 2 decimals, 9999.99 is measured
    // as "-9999.99" and fits, while 10000.00 takes nine characters and is too large.
    if (!shown.empty() && shown.front() != '-') shown.insert(0, 1, '-');
    return shown.size() > size_t(field.width) ? NumberFault::TooLarge : NumberFault::None;
}

std::string numberProblem(std::string_view column, NumberFault fault) {
    switch (fault) {
    case NumberFault::None:
        return {};
    case NumberFault::Negative:
        return "Negatív " + std::string(column) + " ";
    case NumberFault::NotANumber:
    case NumberFault::TooLarge:
        break;
    }
    return "Hibás " + std::string(column) + " ";
}

std::string problemText(const RowFacts& f) {
    std::string out;
    if (f.dateMissing) out += "Dátumhiány ";
    if (f.eVeny.empty() && f.pVeny.empty()) {
        out += "Vénykód hiány ";
    } else {
        if (!f.eVeny.empty()) {
            // Length is judged first, so the recorded flag counts only for an id of 18 characters.
            if (f.eVeny.size() != 18)
                out += "E-vkód hosszhiba ";
            else if (f.eVenyRecorded)
                out += "E-vkód létezik ";
        }
        if (!f.pVeny.empty()) {
            if (f.pVeny.size() != 18)
                out += "E-vkód hosszhiba ";
            else if (f.pVenyRecorded)
                out += "P-vkód létezik ";
        }
    }
    if (!f.itemInMaster) out += "Cikkhiány ";
    out += f.numbers;
    return out;
}

} // namespace wz::eprescription
