#include "core/rules/ini.h"

#include <fstream>

namespace wz::core {

namespace {

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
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
        return std::string(rest.substr(0, rest.find_first_of("\r\n")));
    }
    return {};
}

std::string getiniFile(const std::filesystem::path& iniFile, std::string_view key) {
    std::ifstream in(iniFile, std::ios::binary);
    if (!in) return {};
    std::string bytes(kIniReadLimit, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    return getini(bytes, key);
}

} // namespace wz::core
