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

ui::Report forglistReport(const ListRows& lista, const ListHeading& heading);
ui::Report forgosszReport(const std::vector<SummaryRow>& summary, const ListHeading& heading);

} // namespace wz::prescriptions
