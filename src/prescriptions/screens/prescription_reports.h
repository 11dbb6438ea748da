#pragma once
// The printed lists of prescription lines: `forglist`, one row a selected line, and
// `forgossz`, the summary by legal title and item with the title subtotals and the grand total.
#include "core/ui/report.h"
#include "prescriptions/prescription_list.h"

#include <QString>

namespace wz::prescriptions {

// What the heading says about the selection: the period and the chosen legal title (0: all).
struct ListHeading {
    QString organisation;
    store::Date from, to;
    int jog = 0;
};

// The lines that `criteria` selects, read from the tables each time the report is painted: the
// tables must stay open while the report is in use.
ui::Report forglistReport(store::Table& forg, store::Table& forgtet, const ListCriteria& criteria,
                          const ListHeading& heading);
ui::Report forgosszReport(const std::vector<SummaryRow>& summary, const ListHeading& heading);

} // namespace wz::prescriptions
