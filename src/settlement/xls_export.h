#pragma once
// The spreadsheet export of a run's item records: net support and patient share per item,
// the item's name and ISO code from the item master, a total row, as an Excel 5 workbook.
#include "core/domain/money.h"
#include "core/rules/date.h"
#include "core/rules/messages.h"
#include "core/rules/progress.h"
#include "core/store/table.h"

#include <string>
#include <vector>

namespace wz::settlement {

using domain::Filler;

// The column names of the sheet, in order.
const std::vector<std::string>& xlsColumns();

struct XlsRows {
    std::vector<std::vector<std::string>> rows; // column names first, the total row last
    Filler netSupport = 0;
    Filler netShare = 0;
};

// From the item table (any of the two layouts) and the item master ordered by cikk.
XlsRows xlsforgRows(store::Table& tbforg, store::Table& cikkek);

// "FRG" + first day + "_" + last day + ".XLS", the days as yyyy.mm.dd.
std::string xlsFileName(core::Date datum1, core::Date datum2);

// Writes the workbook into `xlstbDir` (created when missing) and reports it; returns its path.
std::string exportXls(store::Table& tbforg, store::Table& cikkek, const std::string& xlstbDir,
                      core::Date datum1, core::Date datum2, core::Messages* messages,
                      core::Progress* progress);

} // namespace wz::settlement
