#pragma once
// The item codes the fund's rules treat apart. A code is compared as a whole value with trailing
// blanks ignored, so "310196026" read from a nine-character field and typed by hand are equal
// and a prefix never matches.
#include <string_view>

namespace wz::domain {

// The prescription fee line.
inline constexpr std::string_view kPrescriptionFeeItem = "999999999";
// The co-payment cap correction line: the fund's extra support above the 5000 Ft cap.
inline constexpr std::string_view kCapCorrectionItem = "310196026";

bool isPrescriptionFeeItem(std::string_view cikk);
bool isCapCorrectionItem(std::string_view cikk);

} // namespace wz::domain
