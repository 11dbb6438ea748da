#pragma once
// A demo export of the e-prescription service for the demo's first organisation: its own
// format (semicolons, a heading line, CR LF, UTF-8 with a byte-order mark), a few rows of every
// kind the import meets, dispensed in the period after the organisation's last settled one.
#include <string>

namespace wz::core {

inline constexpr const char* kDemoEvenyFile = "evenyek_demo.csv";

// Writes kDemoEvenyFile into mainDir from the item master of orgDir, dispensed in the month after
// `lastSettledDay` (yyyymmdd, the end of the last settled period), and remembers it as the
// organisation's last export file (`evpath`), so the import screen offers it at once. Returns its
// path.
std::string writeDemoEvenyExport(const std::string& mainDir, const std::string& orgDir,
                                 int lastSettledDay);

} // namespace wz::core
