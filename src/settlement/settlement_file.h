#pragma once
// Settlement files as the fund reads them: one record a line, CR LF after each, one byte 1A
// after the last; a file without records is the single byte 1A. Files are written under a
// temporary name and renamed into place, so a failure never leaves half a settlement file.
#include "core/error/error.h"
#include "core/store/table.h"
#include "settlement/item_lines.h"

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

// The bytes of a settlement file of lines [first, first + count).
std::string settlementFileBytes(const std::vector<std::string>& lines, size_t first = 0,
                                size_t count = SIZE_MAX);

// A delivery that could not be made whole: what() says why, in Hungarian, for the user.
class DeliveryFailure : public core::Error {
public:
    using core::Error::Error;
};

struct FileToWrite {
    std::string name; // in the target folder
    std::string bytes;
    // When set, the file is instead lines [first, first + count) of these, written from them
    // block by block (they must outlive the write).
    const ItemLines* lines = nullptr;
    size_t first = 0, count = SIZE_MAX;
};

// Writes the files into `dir` as one delivery: each under a temporary name, synced, read back
// and compared; only then do they all take their names. Any failure leaves the earlier files
// of those names as they were, removes what was written, and throws DeliveryFailure saying why
// (no folder, no permission, read-only, not enough room, what was read back differs).
void writeFileSet(const std::string& dir, const std::vector<FileToWrite>& files);

} // namespace wz::settlement
