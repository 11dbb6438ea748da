/*
 * Works on names and periods as plain text, without touching disk or network. Matching and version
 * reading pick out program files, while the period functions cut the year from the front and the
 * month from the end of the same text.
 */
#include "service/ftp_names.h"

#include "core/rules/text.h"
#include "core/store/io/ascii.h"

#include <cctype>

namespace wz::service {

namespace {

#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

} // namespace

bool matchesPattern(std::string_view name, std::string_view pattern) {
    if (name.size() != pattern.size()) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        if (pattern[i] != '?' && store::asciiLower(pattern[i]) != store::asciiLower(name[i]))
            return false;
    }
    return true;
}

std::string programVersion(std::string_view fileName) {
    const size_t dot = fileName.rfind('.');
    // Four characters must stand before the dot: "0010.exe" gives "0010", "010.exe" gives nothing.
    if (dot == std::string_view::npos || dot < 4) return {};
    return std::string(fileName.substr(dot - 4, 4));
}

bool isNewerVersion(std::string_view candidate, std::string_view installed) {
    // Text order agrees with number order only at equal length: "0010" follows "0009", but "10"
    // would also follow "0999".
    return candidate > installed;
}

bool periodAccepted(std::string_view period) {
    // An empty period fails the year test.
    const std::string_view year = period.substr(0, std::min<size_t>(2, period.size()));
    const std::string_view month =
        period.size() >= 2 ? period.substr(period.size() - 2) : std::string_view{};
    return year >= "23" && month <= "80";
}

std::string sourceArchiveName(std::string_view fileSetting, std::string_view period) {
    const std::string_view year = period.substr(0, std::min<size_t>(2, period.size()));
    const std::string_view month =
        period.size() >= 2 ? period.substr(period.size() - 2) : std::string_view{};
    // " micikkek " with "24/05" gives "micikkek_24_05.zip"; the character between year and month
    // is not looked at.
    return std::string(core::trim(fileSetting)) + "_" + std::string(year) + "_" +
           std::string(month) + ".zip";
}

std::string targetFolder(std::string_view typed) {
    std::string dir(core::trim(typed));
    static constexpr std::string_view kDropped = "\\*,.-_=()!+/";
    // Only one character goes: "adat+/" keeps its "+". An empty text becomes the separator alone.
    if (!dir.empty() && kDropped.find(dir.back()) != std::string_view::npos) dir.pop_back();
    dir.push_back(kSeparator);
    return dir;
}

} // namespace wz::service
