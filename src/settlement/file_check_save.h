#pragma once
// Writing a checked settlement file back after editing: the lines go first to the rewrite file
// in the main directory, and only when it has exactly the checked file's size is it copied
// over the checked file (through a temporary name and a rename, so a failure leaves the old
// file whole). A file whose size would change is left as it was.
#include "core/rules/messages.h"
#include "settlement/file_check_reader.h"

#include <functional>
#include <string>
#include <string_view>

namespace wz::settlement {

// The bytes of a header line: every value at its width, the record count as six digits, CR LF
// and 1A. Values are raw bytes.
std::string headerCheckBytes(const HeaderCheck& header);
// Every record's fields at their widths followed by CR LF, then 1A: handed to `sink` in pieces
// of about a megabyte, so a large file is never built whole; itemCheckBytes collects them.
void writeItemCheck(const ItemCheck& items, const std::function<void(std::string_view)>& sink);
std::string itemCheckBytes(const ItemCheck& items);
// The size writeItemCheck gives.
uint64_t itemCheckSize(const ItemCheck& items);

enum class CheckSave { Saved, SizeDiffers };

// "fejmod.txt" / "frgmod.txt" in mainDir, then the checked file; reports the outcome. I/O
// failures throw StoreError(Io) naming the file.
CheckSave saveHeaderCheck(const HeaderCheck& header, const std::string& checkedPath,
                          const std::string& mainDir, core::Messages& messages);
CheckSave saveItemCheck(const ItemCheck& items, const std::string& checkedPath,
                        const std::string& mainDir, core::Messages& messages);

// The settlement-wide number typed in "Sorszám megadás" as a record number (1-based) of the
// loaded file; nullopt when no loaded record has that number. On drive A the file holds one
// diskette of 3600 records, whose number nn ends the file name.
std::optional<int> recordForItemNumber(int64_t typed, int recordCount,
                                       const std::string& checkedPath, bool onDriveA);

} // namespace wz::settlement
