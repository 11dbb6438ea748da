/*
 * Compares a caller's item code with a fixed constant; just the caller's side is trimmed, and a
 * leading blank there prevents a match.
 */
#include "core/domain/item_codes.h"

namespace wz::domain {
namespace {

bool sameCode(std::string_view code, std::string_view cikk) {
    while (!cikk.empty() && cikk.back() == ' ') cikk.remove_suffix(1);
    return cikk == code;
}

} // namespace

bool isPrescriptionFeeItem(std::string_view cikk) {
    return sameCode(kPrescriptionFeeItem, cikk);
}

bool isCapCorrectionItem(std::string_view cikk) {
    return sameCode(kCapCorrectionItem, cikk);
}

} // namespace wz::domain
