#pragma once
// The serial number `sorszam` of a prescription: six characters, the number right-aligned with
// leading blanks, so the text order of the `sorszam` tag is the numeric order. A new
// prescription gets the highest stored number + 1; every writer of new prescriptions (the
// entry form, the correction copy, the e-prescription load) takes it under one numbering lock
// of `forg`, held to its commit.
#include "core/error/error.h"

#include <optional>
#include <string>
#include <string_view>

namespace wz::store {
class Table;
}

namespace wz::domain {

inline constexpr int kHighestSorszam = 999999;

// A number past 999 999 does not fit the six characters: refused, never wrapped.
class SorszamOverflow : public core::Error {
public:
    SorszamOverflow();
};

// "     1" for 1; throws SorszamOverflow above kHighestSorszam (and for 0 or less).
std::string sorszamText(int number);
// The number of a stored `sorszam` (blanks around it ignored); nullopt when it is blank or
// holds anything but digits.
std::optional<int> sorszamValue(std::string_view stored);
// The highest number stored in `forg` (0 when there is none), read from the committed table
// and this session's own pending records. Uses the `sorszam` tag; the table's order and
// position are put back.
int highestSorszam(store::Table& forg);
// highestSorszam + 1 as stored text; throws SorszamOverflow when it would pass 999 999.
std::string nextSorszam(store::Table& forg);

} // namespace wz::domain
