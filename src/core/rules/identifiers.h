#pragma once
// Checks and construction of the identifiers written on prescriptions.
#include <cstdint>
#include <string>
#include <string_view>

namespace wz::core {

// TAJ number check: a blank value passes (the field is optional); otherwise nine digits from the
// first character on, the ninth being 3,7,3,7,... weighted sum of the first eight modulo 10.
bool tajell(std::string_view taj);

// Check digit of a quasi identifier: digits at odd positions weigh 3, at even positions 1.
int kvazivCheckDigit(std::string_view first17);

// An 18-digit quasi prescription identifier for a prescription that has none.
// `kind` "" gives prefix "91"; "90".."98" except "94" and "99" are kept; anything else "97".
// `existingQuasiCount` is the number of visible prescriptions whose identifier begins with "9";
// `settlingCode` the organisation's decrypted six-digit settling code.
std::string kvaziv(std::string_view kind, int64_t existingQuasiCount,
                   std::string_view settlingCode);

// Digits of the prescriber's stamp number: 6 when the identifier's 5th character is above "0".
int pecslen(std::string_view prescriptionId);

} // namespace wz::core
