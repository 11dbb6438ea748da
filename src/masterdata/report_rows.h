#pragma once
// What the reports `cikkek` (the item master) and `oep` (the fund master) list: one row per
// visible record in the table's current order. The report service lays them out.
#include "core/store/table.h"

#include <string>
#include <vector>

namespace wz::masterdata {

struct ReportRow {
    std::string cikk, isokod, cikknev, kisz;
    std::string jogcimek; // the five-cell title column of the lists
    std::string tbsz, afa;
    store::Decimal far, tbft, terit;
    store::Date datum; // fund master only: "Érvénybelépés"
    store::Date ufd;
};

// The table's record is where it was afterwards.
std::vector<ReportRow> reportRows(store::Table& table);

} // namespace wz::masterdata
