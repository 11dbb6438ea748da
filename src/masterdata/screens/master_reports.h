#pragma once
// The reports `cikkek` (item master) and `oep` (fund master) by name, for the print buttons of
// their screens: the table's visible records in its order in force.
#include "core/ui/report.h"

#include <QString>
#include <optional>
#include <string_view>

class QWidget;

namespace wz::store {
class Table;
} // namespace wz::store

namespace wz::masterdata {

// nullopt for a name that is not one of these reports. The rows are read when built, so the
// report stays valid after the table moves or closes.
std::optional<ui::Report> masterDataReport(std::string_view name, store::Table& table,
                                           const QString& organisation);

// The preview first; its print button offers the printer choice. False for an unknown name.
bool previewMasterDataReport(std::string_view name, store::Table& table,
                             const QString& organisation, QWidget* parent = nullptr);

} // namespace wz::masterdata
