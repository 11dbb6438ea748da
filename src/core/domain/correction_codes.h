#pragma once
// The correction codes (`korr`) that withdraw a prescription: "44" for the whole of it, and
// the four kinds of repair and rental line. Entry, correction and settlement read them alike.
#include <array>
#include <string_view>

namespace wz::domain {

inline constexpr std::string_view kWithdrawalCode = "44";

// Blanks around the stored code do not count.
constexpr bool isWithdrawalCode(std::string_view korr) {
    while (!korr.empty() && korr.front() == ' ') korr.remove_prefix(1);
    while (!korr.empty() && korr.back() == ' ') korr.remove_suffix(1);
    constexpr std::array<std::string_view, 5> kCodes = {kWithdrawalCode, "J4", "L4", "M4", "R4"};
    for (std::string_view c : kCodes)
        if (korr == c) return true;
    return false;
}

} // namespace wz::domain
