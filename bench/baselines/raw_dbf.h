#pragma once
// The bench table as a dBase III file written by hand: the bytes any dBase writer must produce
// for the bench records, built with nothing but copies into a buffer.
#include "bench_records.h"

#include <cstdint>
#include <string>

namespace wz::bench {

// Bytes of one record: the deleted mark and every field at its width.
size_t rawRecordLength();

// Header and field descriptors of a table of `count` records, code page Windows-1250.
std::string rawDbfHeader(uint32_t count);

// Writes the record's bytes to out[0, rawRecordLength()).
void formatRawRecord(const BenchRecord& r, char* out);

} // namespace wz::bench
