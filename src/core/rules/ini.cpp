/*
 * Reads and changes single key=value entries in settings text, with file versions wrapped around
 * the text functions. getini sees only the first kIniReadLimit bytes, so setini searches the same
 * range in the same way and places a new entry where that search will find it first.
 */
#include "core/rules/ini.h"

#include "core/error/error.h"
#include "core/store/io/ascii.h"
#include "core/store/io/file.h"
#include "core/store/io/whole_file.h"

#include <fstream>
#include <system_error>

namespace wz::core {

namespace {

bool equalNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (store::asciiLower(a[i]) != store::asciiLower(b[i])) return false;
    return true;
}

} // namespace

std::string getini(std::string_view fileBytes, std::string_view key) {
    if (key.empty()) return {};
    const std::string_view text = fileBytes.substr(0, kIniReadLimit);
    const std::string needle = std::string(key) + '=';
    for (size_t i = 0; i + needle.size() <= text.size(); ++i) {
        if (!equalNoCase(text.substr(i, needle.size()), needle)) continue;
        const std::string_view rest = text.substr(i + needle.size());
        // Without a line end, find_first_of gives npos and substr takes all that is left.
        return std::string(rest.substr(0, rest.find_first_of("\r\n")));
    }
    return {};
}

std::string setini(std::string_view fileBytes, std::string_view key, std::string_view value) {
    if (key.empty() || key.find_first_of("=\r\n") != std::string_view::npos)
        throw Error("", "not a settings key: " + std::string(key));
    if (value.find_first_of("\r\n") != std::string_view::npos)
        throw Error("", "a settings value on more than one line for " + std::string(key));
    const std::string needle = std::string(key) + '=';
    const std::string_view text = fileBytes.substr(0, kIniReadLimit);
    for (size_t i = 0; i + needle.size() <= text.size(); ++i) {
        if (!equalNoCase(text.substr(i, needle.size()), needle)) continue;
        const size_t from = i + needle.size();
        // A value may end exactly at the limit: starting at byte 995, five characters fit and six
        // do not. In the latter case the old entry stays, and the new line goes to the top, where
        // getini meets it first.
        if (from + value.size() > kIniReadLimit) break; // getini would read it cut short
        // Searches the whole text, not just the readable part, so an old value running past the
        // limit is replaced completely.
        const size_t end = std::min(fileBytes.find_first_of("\r\n", from), fileBytes.size());
        return std::string(fileBytes.substr(0, from)) + std::string(value) +
               std::string(fileBytes.substr(end));
    }
    const std::string line = needle + std::string(value) + "\r\n";
    // A last line without an end gets one first, or the new key would become part of its value.
    const bool ended = fileBytes.empty() || fileBytes.back() == '\n';
    const std::string before = std::string(fileBytes) + (ended ? "" : "\r\n");
    // The line end is not counted, as getini does not need it. With 990 bytes before it, a needle
    // of 4 and a value of 8 would end at 1002, so the line goes to the top.
    if (before.size() + needle.size() + value.size() > kIniReadLimit)
        return line + std::string(fileBytes);
    return before + line;
}

void setiniFile(const std::filesystem::path& iniFile, std::string_view key,
                std::string_view value) {
    std::string old;
    std::error_code ec;
    // A failed existence test also leads to opening the file. Taking it for a missing file would
    // replace the settings with just the new key.
    if (std::filesystem::exists(iniFile, ec) || ec) {
        const auto f = store::openOsFile(iniFile.string(), store::OpenMode::ReadOnly);
        old.resize(f->size());
        store::readExact(*f, 0,
                         std::span<uint8_t>(reinterpret_cast<uint8_t*>(old.data()), old.size()),
                         "settings");
    }
    // setini runs before the write starts, so a rejected key or value leaves the file untouched.
    store::writeWholeFile(iniFile.string(), setini(old, key, value));
}

std::string getiniFile(const std::filesystem::path& iniFile, std::string_view key) {
    std::ifstream in(iniFile, std::ios::binary);
    if (!in) return {};
    std::string bytes(kIniReadLimit, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A file shorter than the limit puts the stream in a failed state, but gcount still tells how
    // many bytes arrived. Cutting to that length keeps the zero padding out of the last value.
    bytes.resize(static_cast<size_t>(in.gcount()));
    return getini(bytes, key);
}

} // namespace wz::core
