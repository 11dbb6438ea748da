/*
 * Builds the settlement file names around a shared stem of month, decade digit and diskette
 * number. The name functions take the decade digit as an argument, so it has to be worked out with
 * decadeDigit() beforehand.
 */
#include "settlement/file_names.h"

#include "core/rules/text.h"

namespace wz::settlement {

std::optional<char> decadeDigit(std::string_view tbdb, core::Date datum2) {
    const std::string_view f = core::trim(tbdb);
    const int day = datum2.day();
    if (f == "1") return '4';
    // Any last day other than the 15th falls to the closing part of the month, so the 28th and the
    // 31st both give '4'.
    if (f == "2") return day == 15 ? '2' : '4';
    if (f == "4") {
        if (day == 7) return '1';
        if (day == 15) return '2';
        if (day == 23) return '3';
        return '4';
    }
    return std::nullopt;
}

std::string unknownFrequencyText(std::string_view tbdb) {
    return "Elszámolások száma: " + std::string(tbdb);
}

namespace {

std::string stem(core::Date datum1, char decade, int diskette) {
    // Month 3, decade '4' and diskette 1 give "03401".
    return core::strzero(datum1.month(), 2) + std::string(1, decade) + core::strzero(diskette, 2);
}

} // namespace

FileNames tbfeladNames(core::Date datum1, char decade) {
    return {"Fej.txt", "Frg" + stem(datum1, decade, 1) + ".txt"};
}

FileNames driveNames(core::Date datum1, char decade, int diskette, bool ereportInstalled) {
    const std::string s = stem(datum1, decade, diskette);
    return {ereportInstalled ? "Fej" + s + ".txt" : "Fej.txt", "Frg" + s + ".txt"};
}

FileNames ereportNames(core::Date datum1, char decade) {
    const std::string s = stem(datum1, decade, 1);
    return {"FEJ" + s + ".txt", "FRG" + s + ".txt"};
}

std::string shortCopyName(std::string_view path) {
    return path.empty() ? std::string() : std::string(path.substr(0, path.size() - 1));
}

} // namespace wz::settlement
