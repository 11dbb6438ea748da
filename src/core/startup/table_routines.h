#pragma once
// The shared routines that look into open tables.
#include "core/rules/date.h"
#include "core/store/session.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace wz::core {

// Position (from 1) of the field in the table, the name compared whatever its case; 0 when the
// table has no such field.
int fieldpos(const store::Table& table, std::string_view fieldName);

// Whether the diagnosis code is in `bnotorzs` (open under that alias and ordered by its code)
// and valid on `date`. An empty code is never valid. The selected table stays selected.
bool bnoparos(store::Session& session, std::string_view code, Date date);
// The same over a given diagnosis master ordered by its code; its record position is kept.
bool bnoparos(store::Table& bnotorzs, std::string_view code, Date date);

// Visible records of `forg` (open under that alias) whose identifier begins with "9"; the
// table's record position is restored.
int64_t countQuasiIdentifiers(store::Table& forg);

// A new quasi prescription identifier for the current organisation: `forg` and `ceg` are opened
// through the search path when they are not open, and closed again.
std::string kvaziv(store::Session& session, std::string_view kind = {});

} // namespace wz::core
