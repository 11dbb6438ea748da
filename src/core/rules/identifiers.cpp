/*
 * Checks and builds prescription identifiers digit by digit. Both check digits are alternating
 * weighted sums modulo 10, but with different weights. A quasi identifier is put together as 17
 * characters first, because its check digit is computed over them and appended last.
 */
#include "core/rules/identifiers.h"

#include "core/rules/text.h"

namespace wz::core {

bool tajell(std::string_view taj) {
    if (isBlank(taj)) return true;
    if (trim(taj).size() != 9) return false;
    // The value as passed: a leading blank moves a digit out of the nine places.
    if (taj.size() < 9) return false;
    int d[9];
    for (size_t i = 0; i < 9; ++i) {
        const char c = taj[i];
        if (c < '0' || c > '9') return false;
        d[i] = c - '0';
    }
    int sum = 0;
    // For 12345678 the sum is 188, so the ninth digit must be 8.
    for (size_t i = 0; i < 8; ++i) sum += d[i] * (i % 2 == 0 ? 3 : 7);
    return sum % 10 == d[8];
}

// Index 0 is the first position and weighs 3. A character that is not a digit counts as 0 but
// keeps its position. For "97034560000001129" the sum is 105 and the result 5.
int kvazivCheckDigit(std::string_view first17) {
    int sum = 0;
    for (size_t i = 0; i < first17.size(); ++i) {
        const char c = first17[i];
        const int digit = (c >= '0' && c <= '9') ? c - '0' : 0;
        sum += digit * (i % 2 == 0 ? 3 : 1);
    }
    return sum % 10;
}

std::string kvaziv(std::string_view kind, int64_t existingQuasiCount,
                   std::string_view settlingCode) {
    std::string prefix = "97";
    if (isBlank(kind)) {
        prefix = "91";
    } else if (kind.size() == 2 && kind[0] == '9' &&
               std::string_view("01235678").find(kind[1]) != std::string_view::npos) {
        prefix = std::string(kind);
    }
    const std::string_view code = trim(settlingCode);
    std::string id = prefix;
    id += '0';
    id += rightChars(code, 4);
    // The count is raised by one, so the first quasi identifier carries number 1.
    id += strzero(existingQuasiCount + 1, 7);
    id += code.substr(0, 2);
    id += '9';
    id += static_cast<char>('0' + kvazivCheckDigit(id));
    return id;
}

int pecslen(std::string_view prescriptionId) {
    return prescriptionId.size() >= 5 && prescriptionId[4] > '0' ? 6 : 5;
}

} // namespace wz::core
