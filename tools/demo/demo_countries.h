#pragma once
// The countries of the demo installation: ISO 3166-1 numeric code and Hungarian name.
#include <string_view>
#include <vector>

namespace wz::core::demo {

struct Country {
    std::string_view code; // three digits
    std::string_view name;
};

const std::vector<Country>& countries();

} // namespace wz::core::demo
