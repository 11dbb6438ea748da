#pragma once
// The e-prescription service's export: semicolon-separated columns, a field optionally in
// quotation marks (then it may hold semicolons and doubled quotes), one row a line (CR LF or
// LF), UTF-8 with or without a byte-order mark or Windows-1250. The reader brings every file
// to Windows-1250, the tables' own code page, first: a column then is cut at its width in
// characters with a plain byte count, and every text it hands on can be stored.
#include "core/error/error.h"
#include "core/store/dbf/value.h"

#include <cstddef>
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

class ExportReader {
public:
    // `bytes` is the whole file. Throws UnreadableExport (naming `fileName`) for input that is
    // not text: a NUL byte, or control characters in more than one byte of a hundred.
    ExportReader(std::string_view bytes, std::vector<ExportColumn> columns, std::string fileName);

    TextEncoding encoding() const { return encoding_; }
    // The next line that is not empty; false at the end.
    bool next(ExportLine& line);

private:
    void splitLine(std::string_view raw, ExportLine& line) const;

    std::vector<ExportColumn> columns_;
    std::string text_; // the whole file in Windows-1250
    size_t pos_ = 0;
    size_t lineNo_ = 0;
    TextEncoding encoding_ = TextEncoding::Utf8;
};

// The whole file, for ExportReader. UnreadableExport when it cannot be read (missing rights,
// a folder, an I/O error) or is larger than any export (256 MiB).
std::string readExportFile(const std::string& path);

// The service's date notations: yyyy.mm.dd. (blanks after the points allowed), yyyy-mm-dd,
// yyyy/mm/dd, yyyymmdd, each optionally followed by a time. Empty, unusable or impossible
// dates give the empty date.
store::Date parseExportDate(std::string_view text);

// UTF-8 to Windows-1250; a character the code page lacks becomes "?".
std::string utf8ToWindows1250(std::string_view utf8);
// Windows-1250 bytes as UTF-8, for the store.
std::string windows1250ToUtf8(std::string_view bytes);

} // namespace wz::eprescription
