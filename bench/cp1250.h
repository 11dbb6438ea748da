#pragma once
// UTF-8 to Windows-1250 for the text of the bench records, by a small table: the baselines must
// write the same bytes the store writes without paying for a general converter.
#include <string>
#include <string_view>

namespace wz::bench {

// Appends the cp1250 bytes of utf8 to out; throws std::invalid_argument for a character
// outside ASCII and the Hungarian letters.
void appendCp1250(std::string& out, std::string_view utf8);
std::string toCp1250(std::string_view utf8);

} // namespace wz::bench
