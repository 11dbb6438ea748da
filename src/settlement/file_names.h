#pragma once
// Names of the settlement files: month of the period, the decade digit from the settlement
// frequency and the period's last day, and the diskette number.
#include "core/rules/date.h"

#include <optional>
#include <string>
#include <string_view>

namespace wz::settlement {

// '1'..'4', or nullopt for a settlement frequency the program does not know.
std::optional<char> decadeDigit(std::string_view tbdb, core::Date datum2);
// The error box text for an unknown frequency, and its title.
std::string unknownFrequencyText(std::string_view tbdb);
inline constexpr std::string_view kProcessingErrorTitle = "Hiba a feldolgozásban!!!";

struct FileNames {
    std::string header;
    std::string items;
};

// The copy kept in tbfelad.
FileNames tbfeladNames(core::Date datum1, char decade);
// A drive; the header is named like the item file only when the e-report program is there.
FileNames driveNames(core::Date datum1, char decade, int diskette, bool ereportInstalled);
// The e-report directory.
FileNames ereportNames(core::Date datum1, char decade);
// The same path with the last character of its name removed (".tx" beside ".txt").
std::string shortCopyName(std::string_view path);

} // namespace wz::settlement
