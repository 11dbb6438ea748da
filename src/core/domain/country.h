#pragma once
// The patient's country code (ISO numeric): an empty one is Hungary's own, 348.
#include <string_view>

namespace wz::domain {

inline constexpr std::string_view kHungary = "348";

// A Hungarian patient: the TAJ number, the public-care card and the form type follow the
// Hungarian rules. Blanks around the stored code do not count.
constexpr bool isHungarianPatient(std::string_view orszag) {
    while (!orszag.empty() && orszag.front() == ' ') orszag.remove_prefix(1);
    while (!orszag.empty() && orszag.back() == ' ') orszag.remove_suffix(1);
    return orszag.empty() || orszag == kHungary;
}

} // namespace wz::domain
