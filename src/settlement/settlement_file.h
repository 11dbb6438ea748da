#pragma once
// Settlement files as the fund reads them: one record a line, CR LF after each, one byte 1A
// after the last; a file without records is the single byte 1A. Files are written under a
// temporary name and renamed into place, so a failure never leaves half a settlement file.
#include "core/store/table.h"

#include <cstdint>
#include <string>
#include <vector>

namespace wz::settlement {

// The visible records of a table in stored order, each as its fields' bytes in the table's
// code page, concatenated in field order.
std::vector<std::string> tableLines(store::Table& table);

// Writes lines [first, first + count) (clamped to the list). StoreError(Io) naming the file.
void writeSettlementFile(const std::string& path, const std::vector<std::string>& lines,
                         size_t first = 0, size_t count = SIZE_MAX);

// Copies a file (the ".tx" copy) the same safe way.
void copySettlementFile(const std::string& from, const std::string& to);

} // namespace wz::settlement
