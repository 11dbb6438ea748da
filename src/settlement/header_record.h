#pragma once
// The settlement header record: who settles, for which period, how many item records, on how
// many diskettes, under which serial number.
#include "settlement/item_records.h"
#include "settlement/record.h"

namespace wz::settlement {

Record headerRecord(const RunSettings& s, int64_t recordCount, int diskettes);
// The number of diskettes for `recordCount` records on drive A: 3600 a diskette, at least one.
int disketteCount(int64_t recordCount);
inline constexpr int64_t kRecordsPerDiskette = 3600;

} // namespace wz::settlement
