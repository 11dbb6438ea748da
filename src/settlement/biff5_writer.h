#pragma once
// A small writer of Excel 5 workbooks: BIFF5 records in the "Book" stream of a compound
// document, one worksheet of text cells. No spreadsheet library writes this old format well,
// and the fund's partners still ask for it.
#include "core/error/error.h"

#include <string>
#include <vector>

namespace wz::settlement {

// What an Excel 5 workbook cannot hold, naming the file when there is one.
class WorkbookError : public core::Error {
public:
    using core::Error::Error;
};

// Rows of UTF-8 text cells, the first row usually the column names. Text is stored in
// Windows-1250. WorkbookError for more rows than an Excel 5 sheet holds (16384), a cell
// longer than 255 characters or a character the code page lacks; StoreError(Io) when the
// file cannot be written. The file is replaced all or nothing (store::writeWholeFile).
void writeBiff5Workbook(const std::string& path, const std::string& sheetName,
                        const std::vector<std::vector<std::string>>& rows);

// The workbook's bytes, for the writer and its tests.
std::string biff5WorkbookBytes(const std::string& sheetName,
                               const std::vector<std::vector<std::string>>& rows);

} // namespace wz::settlement
