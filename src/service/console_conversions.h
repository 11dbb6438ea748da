#pragma once
// The two one-off conversions reached from the service console: the statements of a control
// table run against a list of tables, and the items' ISO codes filled from the fund master.
#include "core/statements/executor.h"
#include "core/store/session.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace wz::service {

inline constexpr std::string_view kConversionDone = "Sikeres konvertálás !";
inline constexpr std::string_view kIsoDone = "Sikeres konverzió !";

// One row of the conversion's progress list.
struct ConversionRow {
    std::string table;
    std::string statements; // the three statements trimmed, joined by "*"
    uint32_t records = 0;
    std::string status; // "OK", "-" for a missing table, or the failing statement's error
};

// "Nincs " + name + ".DBF" when the main directory holds no such table, else empty.
std::string controlTableProblem(const std::filesystem::path& mainDir, std::string_view name);

// Runs every row of the control table whose `jel` is not "OK" and whose `filenev` is given:
// `muvelet1` before the table is opened, then the table opened exclusively as `aktfil`,
// `muvelet2` and `muvelet3` with it current. A row whose table is missing is marked "-"; a
// statement that fails stops its row, which shows the error.
void runControlTable(store::Session& session, const std::filesystem::path& mainDir,
                     std::string_view controlTable,
                     const std::function<void(const ConversionRow&)>& progress);

// Adds `isokod` C(13) to the organisation's items when missing, builds `cikkiso`, and copies
// the fund master's ISO code into every item found there. Returns the number of items filled.
int fillIsoCodes(const std::filesystem::path& organisationDir,
                 const std::filesystem::path& dataDir);

} // namespace wz::service
