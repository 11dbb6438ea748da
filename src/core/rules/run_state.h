#pragma once
// The values fixed at start-up that every screen reads, and the pure rules that derive them.
// Paths are texts in the system's own notation (backslashes on Windows) with the separator
// `kDirSep`; directory values that the screens join file names to keep a trailing separator.
#include "core/rules/date.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace wz::core {

inline constexpr std::string_view kVerzio = "v6.01 I (2024.12.30)";
inline constexpr std::string_view kOepver = "QZ17";
inline constexpr std::string_view kSwver = "04.00";
inline constexpr std::string_view kFejlecBase = "Zelbor - VORA dovaruravud ozozired ";
inline constexpr char kDirSep = static_cast<char>(std::filesystem::path::preferred_separator);

struct RunState {
    std::string verzio{kVerzio};
    std::string oepver{kOepver};
    std::string swver{kSwver};
    std::string fejlec = std::string(kFejlecBase) + std::string(kVerzio);
    std::string fokonyvtar; // main directory, no trailing separator
    std::string kurdir;     // the same
    std::string maktualis;  // name of the current organisation directory, e.g. D123456
    std::string aktualis;   // table search path (path_all)
    std::string aktdata;    // current organisation directory, trailing separator
    std::string tbutv;      // settlement and e-report file directory, trailing separator
    std::string tb_path;    // main directory + tbfelad, trailing separator
    std::string arhivev;    // archived year; empty outside archive mode
    bool pecset6 = false;   // the 400-character settlement item record is in force
    bool tbcd = false;      // optical drives are offered for settlement files
    bool xejelent = false;  // settlement files go to the e-report program
    bool evan = false;      // the e-report program is installed
    bool vanbno = false;    // the diagnosis master is there, diagnosis codes are checked
    Date sysdat;            // today at start-up
    std::string aktdrv;     // current drive at start-up, e.g. "C:"
    Date uresdat;           // the empty date
    std::string cr = "\r";
    std::string lf = "\n";
    std::string crlf = "\r\n";
    int err_ret = 0;     // result flag of the global error handler
    bool j_fejl = false; // developer mode

    bool archiveMode() const { return !arhivev.empty(); }
};

// The values that depend on no file: versions, caption, line ends, today, the main directory
// (a trailing separator is dropped) and the current drive (upper-cased).
RunState initialRunState(std::string_view mainDir, Date today, std::string_view currentDrive);

// The archived year: the first four characters of "arhivev.txt".
std::string arhivevFromMarker(std::string_view markerContent);
// An empty `tb400dat` is earlier than any day, so the long record is then in force.
bool pecset6For(Date tb400dat, Date today);
// `tbcd` of "wzelbor.ini" switches optical drives on with "I" only.
bool tbcdFromIni(std::string_view iniValue);

// ";" + the last component of `aktualis` in capitals + the program's own folders.
std::string path_all(std::string_view aktualis);
// Recomputes the search path and stores it back, as the organisation switch does.
void applyPathAll(RunState& state);

// `dir` + separator + `name` + separator.
std::string subdirPath(std::string_view dir, std::string_view name);
std::string aktdataFor(std::string_view fokonyvtar, std::string_view maktualis);
std::string tbPathFor(std::string_view fokonyvtar);
// The directory "D" + the decrypted settling code when that code is the one in the current
// directory's name, otherwise the current organisation directory.
std::string tbutvFor(std::string_view decryptedCode, std::string_view maktualis,
                     std::string_view fokonyvtar, std::string_view aktdata);

// Whether an organisation's stored (scrambled) `tbkod` is the code of the current directory.
bool isCurrentOrganisation(std::string_view storedTbkod, std::string_view maktualis);
// The main window caption naming the current organisation.
std::string organisationCaption(std::string_view fejlec, std::string_view code6,
                                std::string_view gyfnev, std::string_view varos);

// A main-directory entry that start-up lists: begins with D (either case), no extension.
bool isDEntry(std::string_view name);
// A listed entry that is an organisation directory: also ends in a digit and is not DATA.
bool isOrganisationDir(std::string_view name);
// The entry taken when `aktdir` is empty: the first listed, the second when the first is DATA.
std::string defaultAktdir(const std::vector<std::string>& listedEntries);

} // namespace wz::core
