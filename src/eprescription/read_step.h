#pragma once
// Reading an export into the work table evx: the rows of the period with a status that is
// taken, their ids, codes, stamps and numbers normalised and their problems noted.
#include "core/rules/messages.h"
#include "core/rules/progress.h"
#include "core/store/session.h"
#include "eprescription/export_reader.h"
#include "eprescription/import_paths.h"
#include "eprescription/interfaces.h"

#include <cstddef>
#include <string>

namespace wz::eprescription {

struct ReadRequest {
    std::string file;
    store::Date from, to; // the period, both days included
    std::string forghely; // the dispensing place chosen on the screen
};

enum class ReadStatus {
    NothingToDo, // a period date or the file name is empty
    FileMissing, // "Nincs beolvasható fájl!" shown
    Unreadable,  // the file could not be taken in; the error handler's path ran
    NoRows,      // "Nincs feldolgozható tétel!" shown
    Read,        // rows are in evx
};

struct ReadResult {
    ReadStatus status = ReadStatus::NothingToDo;
    size_t lines = 0;        // lines of the file that were not empty
    size_t kept = 0;         // rows written into evx
    size_t withProblems = 0; // of them, rows with a problem text
    TextEncoding encoding = TextEncoding::Utf8;
};

// Creates the template eveny anew, empty, replacing any earlier one (when the screen opens).
void createTemplate(const ImportPaths& paths);

// The read of "Beolvas / átnéz". The session's tables "eveny" and "evx" are closed first; evx
// is rebuilt in the workstation's folder and left closed for the screen to open. `errRet` is the
// run's err_ret: set to 1 when the file could not be taken in. A table of the organisation held
// by another workstation gives StoreError(InUse) before anything is written.
ReadResult readExport(store::Session& session, const ImportPaths& paths, const ReadRequest& request,
                      core::Messages& messages, int& errRet, core::Progress* progress = nullptr);

// The error handler's path for a file that cannot be taken in: asks whether to delete it,
// deletes it on Yes, and gives the err_ret that makes the import give up (1).
int unreadableExportFile(core::Messages& messages, const std::string& path);

// "Tételt töröl / vissza": the current row's mark "T" on, or off when it was on.
void toggleMark(store::Table& evx);
// Whether a row's `jel` marks it as left out.
bool markedLeftOut(std::string_view jel);

} // namespace wz::eprescription
