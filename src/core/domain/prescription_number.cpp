#include "core/domain/prescription_number.h"

#include "core/store/keep_place.h"
#include "core/store/table.h"

#include <charconv>

namespace wz::domain {

SorszamOverflow::SorszamOverflow()
    : core::Error("", "A vény sorszáma nem lehet nagyobb 999999-nél: új vény nem rögzíthető.") {}

std::string sorszamText(int number) {
    if (number < 1 || number > kHighestSorszam) throw SorszamOverflow();
    std::string digits = std::to_string(number);
    digits.insert(0, 6 - digits.size(), ' ');
    return digits;
}

std::optional<int> sorszamValue(std::string_view stored) {
    const size_t first = stored.find_first_not_of(' ');
    if (first == std::string_view::npos) return std::nullopt;
    const size_t last = stored.find_last_not_of(' ');
    const std::string_view digits = stored.substr(first, last - first + 1);
    if (digits.size() > 9) return std::nullopt;
    int value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size() || value < 0) return std::nullopt;
    return value;
}

int highestSorszam(store::Table& forg) {
    store::KeepPlace keep(forg);
    forg.setOrder("sorszam");
    int highest = 0;
    // Right-aligned numbers sort numerically; whatever is not a number sorts apart and is
    // stepped over. Below a number all the shorter, smaller ones follow, so the first
    // number met from the end is the highest of its length class; keep looking only among
    // entries that could still be longer (no leading blank). A number filling the whole field
    // has the longest length there is: the first one met ends the walk, which would otherwise
    // step through every number from 100000 on.
    for (forg.goBottom(); !forg.bof() && forg.hasRecord(); forg.skip(-1)) {
        const std::string stored = forg.text("sorszam");
        if (const auto value = sorszamValue(stored)) {
            highest = std::max(highest, *value);
            if (!stored.empty() && (stored.front() == ' ' || stored.back() != ' ')) break;
        }
    }
    return highest;
}

std::string nextSorszam(store::Table& forg) {
    const int highest = highestSorszam(forg);
    if (highest >= kHighestSorszam) throw SorszamOverflow();
    return sorszamText(highest + 1);
}

} // namespace wz::domain
