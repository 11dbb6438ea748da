#pragma once
// The tables of a new installation, all empty: what an office starts from before the fund's
// tables arrive, and what the demo builder fills with its generated data.
#include <string>
#include <string_view>

namespace wz::core {

// Six digits: the settling (TB) code an organisation directory is named after (D + code).
bool isSettlingCode(std::string_view code);

// The shared tables of DATA, empty, and the xtbforg template start-up copies from there.
void createDataTables(const std::string& dataDir);
// An organisation directory's tables, empty (created with the directory when missing).
void createOrganisationTables(const std::string& orgDir);

// Whether every installation holds the table from its start and keeps its data in it: DATA's
// shared tables and an organisation's own, not the settlement's result tables that each run
// makes again.
bool keptByEveryInstallation(std::string_view table);

// A main directory with the root table pointing at the one organisation D + code, DATA and
// that organisation, whose `ceg` holds only the (scrambled) settling code: start-up then opens
// the first-run settings for the rest. The main directory may exist but must hold nothing;
// core::Error for a bad code or a folder in use, StoreError(Io) when it cannot be written.
void createEmptyInstallation(const std::string& mainDir, std::string_view settlingCode);

} // namespace wz::core
