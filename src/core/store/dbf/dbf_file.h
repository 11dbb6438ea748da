#pragma once
// One open table file: its header, the codec for its records, its memo companion, and
// record reads. Writes of record bytes in normal operation go through the transaction
// journal (at recordOffset() and the 32-byte prefix); whole-file changes are the free
// functions below, for callers that hold the table exclusively.
#include "core/store/dbf/codepage.h"
#include "core/store/dbf/dbf_header.h"
#include "core/store/dbf/memo_file.h"
#include "core/store/dbf/record_codec.h"
#include "core/store/io/file.h"

#include <memory>
#include <string>
#include <vector>

namespace wz::store {

class DbfFile {
public:
    // Opens the table and the memo file beside it (same name, .fpt or .dbt, any case). A
    // missing memo file is no error: memo fields then read as null. codePage overrides the
    // one the header names (for tables whose code page is known from elsewhere).
    static std::unique_ptr<DbfFile> open(const std::string& path, OpenMode mode,
                                         const CodePage* codePage = nullptr);

    const DbfHeader& header() const { return header_; }
    const RecordCodec& codec() const { return *codec_; }
    File& file() { return *file_; }
    const std::string& path() const { return file_->path(); }
    // Re-reads the record count from the file (another process may have appended).
    uint32_t refreshRecordCount();
    // Where record recno (1-based) starts in the file.
    uint64_t recordOffset(uint32_t recno) const {
        return header_.headerLength + uint64_t(recno - 1) * header_.recordLength;
    }
    // Reads record recno (1-based) into out (recordLength bytes); throws on a short read.
    void readRecord(uint32_t recno, uint8_t* out) const;
    // Reads count records from firstRecno on, one block read, for fast scans.
    void readRecords(uint32_t firstRecno, uint32_t count, uint8_t* out) const;
    const MemoFile* memo() const { return memo_.get(); }
    // Path of the memo companion found beside the table, empty when none.
    const std::string& memoPath() const { return memoPath_; }

private:
    DbfFile() = default;
    std::unique_ptr<File> file_;
    DbfHeader header_;
    std::unique_ptr<RecordCodec> codec_;
    std::unique_ptr<MemoFile> memo_;
    std::string memoPath_;
};

struct FieldSpec {
    std::string name;
    char type = 'C';
    int length = 0;
    int decimals = 0;
};

// Creates an empty table (version 0x03, driver byte of codePage, today's date, a 0x1A end
// byte): written under a temporary name beside it, synced, then renamed over, so a failure
// leaves an old file as it was. StoreError(Usage) for bad field specs (names up to 10
// letters, digits and '_', starting with a letter, unique; types C N F D L).
void createDbf(const std::string& path, const std::vector<FieldSpec>& fields,
               const CodePage& codePage = CodePage::windows1250());

// The whole-file changes write the new file completely at outPath (created or truncated) and
// sync it; the caller puts it in place. On an error outPath may be left half written, for the
// caller to remove. Memo companions are untouched (block numbers are copied).
//
// Pack: the header as it is, only the live records, each byte for byte.
void writePackedDbf(const std::string& path, const std::string& outPath);
// Zap: the header as it is, no records.
void writeZappedDbf(const std::string& path, const std::string& outPath);
// Structure change: every kept record is copied with its values mapped by field name (a new
// field empty, a widened field keeping its stored text, a blank number staying blank);
// deleted records keep their mark unless dropDeleted. A value the new field cannot hold:
// StoreError(ValueTooWide).
void writeRestructuredDbf(const std::string& path, const std::string& outPath,
                          const std::vector<FieldSpec>& newFields, bool dropDeleted);

// The same for a table file alone, put in place by a rename: a failure at any point leaves
// either the old or the new file.
void rewriteDbf(const std::string& path, const std::vector<FieldSpec>& newFields, bool dropDeleted);
void zapDbf(const std::string& path);

// The field list of an open table as specs (for rewriteDbf callers).
std::vector<FieldSpec> fieldSpecs(const DbfHeader& header);

// Finds name inside dir case-insensitively; empty when absent.
std::string findFileNoCase(const std::string& dir, const std::string& name);

} // namespace wz::store
