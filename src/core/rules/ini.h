#pragma once
// The settings file "wzelbor.ini": lines of key=value, only the first 1000 bytes are read.
#include <filesystem>
#include <string>
#include <string_view>

namespace wz::core {

inline constexpr size_t kIniReadLimit = 1000;
inline constexpr std::string_view kIniFileName = "wzelbor.ini";

// The value of the first "key=" (letter case ignored) within the first 1000 bytes: the text
// after "=" up to the line end or the end of those bytes, its case and blanks kept. The empty
// text when the key is not there. Lines may end in CR LF or, for a file written here, LF alone.
std::string getini(std::string_view fileBytes, std::string_view key);
// The same from a file; a missing or unreadable file gives the empty text.
std::string getiniFile(const std::filesystem::path& iniFile, std::string_view key);

} // namespace wz::core
