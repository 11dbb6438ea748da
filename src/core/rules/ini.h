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

// The settings text with key set to value, so that getini then reads value: the first "key="
// getini finds gets the new value up to its line end; a key that is not there, or whose new
// value would end beyond the bytes getini reads, gets a line of its own (CR LF) after what is
// there, or at the top when that end would lie beyond those bytes. The rest is kept byte for
// byte. A key that is empty or holds "=", or a key or value holding a line end, is a broken
// invariant of the caller: core::Error.
std::string setini(std::string_view fileBytes, std::string_view key, std::string_view value);
// The same on the file, which is replaced all or nothing (never truncated and written in
// place); a missing file is created. StoreError(Io) when the file cannot be read or written,
// the old file then left as it was.
void setiniFile(const std::filesystem::path& iniFile, std::string_view key, std::string_view value);

} // namespace wz::core
