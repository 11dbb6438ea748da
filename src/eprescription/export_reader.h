#pragma once
// The e-prescription service's export: semicolon-separated columns, a field optionally in
// quotation marks (then it may hold semicolons and doubled quotes), one row a line (CR LF or
// LF), UTF-8 with or without a byte-order mark or Windows-1250. The reader brings every file
// to Windows-1250, the tables' own code page, first: a column then is cut at its width in
// characters with a plain byte count, and every text it hands on can be stored.
#include "core/error/error.h"
#include "core/store/dbf/value.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace wz::eprescription {

// The file cannot be taken in at all: unreadable, not text. The import then takes the error
// handler's path for such a file instead of reading rows.
class UnreadableExport : public core::Error {
public:
    using core::Error::Error;
};

enum class TextEncoding { Utf8, Windows1250 };

struct ExportColumn {
    char type = 'C'; // 'C' text cut at width, 'D' date
    int width = 0;
};

// One line: text columns as Windows-1250 bytes, cut at their width; date columns parsed.
// Columns a short line lacks are empty; columns beyond the layout are ignored.
struct ExportLine {
    std::vector<std::string> text;  // per column; empty for date columns
    std::vector<store::Date> dates; // per column; empty date for text columns
    size_t lineNumber = 0;          // from 1
};

// Where the reader takes its bytes from: read in blocks, twice (once to judge the file, once to
// read it), so an export of any size is read in the same small memory.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Up to `n` bytes into `buf`; 0 at the end. Throws UnreadableExport on an I/O error.
    virtual size_t read(char* buf, size_t n) = 0;
    virtual void rewind() = 0;
};

class ExportReader {
public:
    // `bytes` is the whole file (copied). Throws UnreadableExport (naming `fileName`) for input
    // that is not text: a NUL byte, or control characters in more than one byte of a hundred.
    ExportReader(std::string_view bytes, std::vector<ExportColumn> columns, std::string fileName);
    // The file at `path`, never held whole in memory. UnreadableExport when it cannot be read
    // (missing rights, a folder, an I/O error) or is not text as above; its size is no reason.
    static std::unique_ptr<ExportReader> open(const std::string& path,
                                              std::vector<ExportColumn> columns);
    ~ExportReader();
    ExportReader(const ExportReader&) = delete;
    ExportReader& operator=(const ExportReader&) = delete;

    TextEncoding encoding() const { return encoding_; }
    // The next line that is not empty; false at the end.
    bool next(ExportLine& line);

private:
    ExportReader(std::unique_ptr<ByteSource> source, std::vector<ExportColumn> columns,
                 const std::string& fileName);
    void judge(const std::string& fileName);
    bool refill();
    void keep(char c);
    void finishLine(ExportLine& line);

    std::unique_ptr<ByteSource> source_;
    std::vector<ExportColumn> columns_;
    std::vector<size_t> keepBytes_; // per column: the raw bytes that can matter after the cut
    TextEncoding encoding_ = TextEncoding::Utf8;
    bool bom_ = false;
    uint64_t remaining_ = 0; // bytes still to read, the closing end-of-file marks not counted
    std::vector<char> buffer_;
    size_t bufPos_ = 0, bufLen_ = 0;
    size_t lineNo_ = 0;
    bool skipLineFeed_ = false; // a CR ended the last line: an LF right after it belongs to it
    // The line being read.
    std::vector<std::string> raw_;
    size_t column_ = 0;
    int quote_ = 0; // 0 outside quotes, 1 inside, 2 a quote seen inside (closing or doubled)
    bool fieldStarted_ = false;
    bool visible_ = false; // anything but blanks and control characters on the line
};

// The service's date notations: yyyy.mm.dd. (blanks after the points allowed), yyyy-mm-dd,
// yyyy/mm/dd, yyyymmdd, each optionally followed by a time. Empty, unusable or impossible
// dates give the empty date.
store::Date parseExportDate(std::string_view text);

// UTF-8 to Windows-1250; a character the code page lacks becomes "?".
std::string utf8ToWindows1250(std::string_view utf8);
// Windows-1250 bytes as UTF-8, for the store.
std::string windows1250ToUtf8(std::string_view bytes);

} // namespace wz::eprescription
