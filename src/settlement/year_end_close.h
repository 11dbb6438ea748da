#pragma once
// The year-end close: the installation archived for the closed year, per-year copies of the
// organisation's main tables, the old prescriptions purged and the settlement state reset for
// the new year. The purge and the reset are one transaction, so a close that fails or is
// killed leaves either the data as they were or the year closed: never prescriptions purged
// without their items, nor `tbzar` moved without the purge. The archive, its shortcut and the
// per-year copies are written under temporary names and take their own just before the purge
// commits, so a close that fails leaves none of them, and a closed year always has its archive.
#include "core/rules/date.h"
#include "core/rules/messages.h"
#include "core/store/io/journal.h"
#include "core/store/session.h"

#include <filesystem>
#include <string>

namespace wz::settlement {

// What the screen shows on opening: the year of `tbzar`, or of the recording date of the last
// prescription in stored order when it has one; its 31 December is the closing date (empty
// when no year was found). Opens `forg` exclusively for a moment.
struct YearEndProposal {
    int year = 0;
    core::Date closingDate;
};
YearEndProposal proposeYearEnd(store::Session& session, const std::string& orgDir);

struct YearEndInput {
    std::string mainDir;    // no trailing separator
    std::string dataDir;    // DATA
    std::string orgDir;     // the current organisation directory
    std::string orgDirName; // its name, e.g. D123456
    std::string tbfeladDir;
    std::string ereportQueue; // the e-report program's queue table
    std::string desktopDir;
    std::filesystem::path program; // the running program's file
    int year = 0;                  // the year typed: archive, copies and cut-off
    core::Date closingDate;        // the closing date found at opening: the new `tbzar`
    bool keepYear = true;          // keep the prescriptions of the year and later
    bool vanbno = false;           // the diagnosis master is in use: its index is rebuilt too
};

// The archive directory: the main directory + "_" + the year.
std::string archiveDirectory(const std::string& mainDir, int year);

// The folder of the manual's pictures beside the manual in the main directory.
inline constexpr const char* kManualPictures = "kepek";

enum class YearEnd {
    Stopped,     // the user said no; the data are unchanged
    Closed,      // the whole close ran
    QueueLocked, // closed, but the e-report queue could not be had exclusively
};

// Every step after the user pressed "Éves zárás". The archive holds the main directory's files
// (names and execute bits as they are), `DATA`, every organisation directory with its
// subfolders (the monthly item-master copies) and the manual's pictures. Its shortcut starts
// the program in the archive: the archive's copy when the main directory holds the program,
// else the program that runs the close. Tests are told each step (and each commit step of the
// store) through `hooks`, to stop the process there.
YearEnd runYearEnd(store::Session& session, const YearEndInput& input, core::Messages& messages,
                   store::CommitHooks* hooks = nullptr);

} // namespace wz::settlement
