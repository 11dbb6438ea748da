#pragma once
// What the entry form prepares when it opens: the correction types it relies on, and the two
// work copies of the item master a repair's lines are picked from (products for the material
// line, repair and maintenance fees for the labour line).
#include <string>
#include <string_view>

namespace wz::store {
class Session;
class Table;
} // namespace wz::store

namespace wz::prescriptions {

// ISO codes from the first to the last fee item: repair and maintenance fees.
inline constexpr std::string_view kFirstFeeIso = "9999999912001";
inline constexpr std::string_view kLastFeeIso = "9999999912008";
bool isFeeIso(std::string_view isokod);

// Appends the rental correction types and the monthly rental fee code where `korrtip` has no
// row of that code. The rows are looked for and added under the table's numbering lock and
// committed before it goes, so two workstations opening the form at once add each code once.
// No transaction may be open.
void completeKorrtip(store::Session& session, store::Table& korrtip);

// Writes `cik_termek` (products) and `cik_dij` (fees) into `dir` from the item master, each
// indexed by code, name and ISO code; a copy left from before is replaced.
void writeItemWorkCopies(store::Table& items, const std::string& dir);

} // namespace wz::prescriptions
