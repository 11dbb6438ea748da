/*
 * Decodes a fixed-position barcode into an `ExtraBarcode` and writes its values to a prescription
 * header. Decoding normalises the text first, because everything after that is cut out by
 * position; short or unreadable parts become blanks or 0 instead of errors. The last functions
 * serve the display, with the age of a recommendation in months and the caption of the prescribed
 * item.
 */
#include "prescriptions/extra_barcode.h"

#include "core/domain/item.h"
#include "core/rules/jognev.h"
#include "core/rules/text.h"

#include <cstdlib>

namespace wz::prescriptions {
namespace {

// Characters `from`..`from + len - 1` counted from 1; blanks where the text is short.
std::string field(std::string_view s, size_t from, size_t len) {
    std::string out(len, ' ');
    for (size_t i = 0; i < len; ++i) {
        const size_t at = from - 1 + i;
        if (at < s.size()) out[i] = s[at];
    }
    return out;
}

// Leading digits as a number, as the barcode's numeric parts are read; anything else is 0.
int number(std::string_view s) {
    const auto t = core::trimLeft(s);
    int v = 0;
    for (char c : t) {
        if (c < '0' || c > '9') break;
        v = v * 10 + (c - '0');
    }
    return v;
}

} // namespace

// Each two-byte letter shrinks to one "0". Left as it was, it would push every later field one
// position to the right, since `field` counts bytes.
std::string normaliseBarcode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // "ö" is C3 B6 and "Ö" is C3 96 in UTF-8.
        if (text[i] == '\xC3' && i + 1 < text.size() &&
            (text[i + 1] == '\xB6' || text[i + 1] == '\x96')) {
            out += '0';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

ExtraBarcode decodeExtraBarcode(std::string_view raw, core::Date today, core::Messages& messages) {
    ExtraBarcode d;
    d.evk = normaliseBarcode(raw);
    // A view into `d.evk`, which therefore must not be changed while fields are still being cut
    // from it.
    const std::string_view s = d.evk;

    const int dayOfYear = number(field(s, 1, 3));
    d.fdat = core::addDays(core::boy(today), dayOfYear - 1);
    // The code carries a day number without a year, so a date in the future is taken as last
    // year's. On 10 January 2024, day 360 would be 25 December 2024 and becomes 26 December 2023.
    if (d.fdat > today) d.fdat = core::addDays(core::Date(today.year() - 1, 1, 1), dayOfYear - 1);

    d.taj = field(s, 4, 9);

    // One digit packs three switches: 5 is 4 + 1, so `flagH` and `stamp6` are set and
    // `substitutable` is not.
    const int flags = number(field(s, 43, 1)) & 7;
    d.flagH = (flags & 4) != 0;
    d.substitutable = (flags & 2) != 0;
    d.stamp6 = (flags & 1) != 0;
    d.hely = d.substitutable ? "I" : "N";

    // The first letter travels as its character code; a code that is no printable character
    // is kept visible as "?" so that the diagnosis check refuses it.
    const int letter = number(field(s, 13, 2));
    d.bno = std::string(1, letter >= 33 && letter <= 126 ? static_cast<char>(letter) : '?');
    d.bno += field(s, 15, 2);
    // "H" takes the place of character 17 instead of being added, so the code stays five long: 77,
    // "54" and a last "0" give "M54H0".
    d.bno += d.flagH ? std::string("H") : field(s, 17, 1);
    d.bno += field(s, 18, 1);

    d.jogDigit = field(s, 19, 1)[0];
    d.jogName = std::string(core::jognev(std::string(1, d.jogDigit), messages));
    // 9 is stored as 7 and a blank as 1; other digits stand for themselves and anything else is 0.
    // The name above is looked up with the digit as scanned.
    if (d.jogDigit == '9')
        d.jog = 7;
    else if (d.jogDigit == ' ')
        d.jog = 1;
    else
        d.jog = d.jogDigit >= '0' && d.jogDigit <= '9' ? d.jogDigit - '0' : 0;

    d.fttt = field(s, 20, 9);
    d.fmenny = store::Decimal(number(field(s, 29, 3)), 0);
    // The barcode has room for five characters; the flag supplies a leading "1", so "12345"
    // becomes "112345".
    d.szpecs = (d.stamp6 ? "1" : "") + field(s, 32, 5);
    d.szjdat = field(s, 37, 2);
    d.swazon = field(s, 39, 3);
    d.vcikdat = field(s, 42, 1);
    const int back = number(d.vcikdat);
    // Counts back whole months from the first of the prescribing month: 15 May with 2 gives 1
    // March. With 0 or a blank it is the prescribing date itself.
    d.validFrom = back == 0 ? d.fdat : core::addMonths(core::bom(d.fdat), -back);
    return d;
}

// Fills the record `forg` stands on, so the caller must have placed it there. `jog` is stored as
// converted; the scanned digit, the name and `validFrom` are not written.
void writeExtraToHeader(store::Table& forg, const ExtraBarcode& d) {
    forg.replace("taj", d.taj);
    forg.replace("fdat", d.fdat);
    forg.replace("bno", d.bno);
    forg.replace("szpecs", d.szpecs);
    forg.replace("szjdat", d.szjdat);
    forg.replace("swazon", d.swazon);
    forg.replace("vcikdat", d.vcikdat);
    forg.replace("hely", d.hely);
    forg.replace("fmenny", d.fmenny);
    forg.replace("fttt", d.fttt);
    forg.replace("evk", d.evk);
    forg.replace("jog", store::Decimal(d.jog, 0));
}

int monthsSinceRecommendation(core::Date prescribed, core::Date recommended) {
    // Days are ignored, so 31 January to 1 February counts as one month, and the order of the two
    // dates does not matter. Anything above 96 becomes 99, which still fits two digits.
    const int m = std::abs(12 * (prescribed.year() - recommended.year()) +
                           (prescribed.month() - recommended.month()));
    return m > 96 ? 99 : m;
}

std::string szjdatText(int months) {
    return core::strzero(static_cast<int64_t>(months), 2);
}

std::string prescribedItemCaption(store::Table& items, store::Table* fundSource,
                                  std::string_view fttt, bool& inOwnMaster) {
    // Set first so that the caller's flag is defined on every path; a hit in the fund's table
    // leaves it false.
    inOwnMaster = false;
    auto item = domain::lookupItem(items, fttt);
    if (item) {
        inOwnMaster = true;
    } else if (fundSource) {
        item = domain::lookupItem(*fundSource, fttt);
    }
    if (!item) return "Ismeretlen TTT !";
    return std::string(core::trimRight(item->cikknev)) + "  # " +
           std::string(core::trimRight(item->kisz));
}

} // namespace wz::prescriptions
