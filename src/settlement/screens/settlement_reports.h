#pragma once
// The reports of the settlement screen: the error list `tbhiba` and the settlement summary,
// whose name follows the rule set of the period (tbelszam, tbelszam_090701, tbelszam_120101).
#include "core/ui/report.h"
#include "settlement/settlement_run.h"

#include <QString>

namespace wz::store {
class Table;
}

namespace wz::settlement {

// What the summary prints beside the run's result.
struct SummaryHeading {
    QString nev, tnev, cim; // organisation, owner, address
    int onkorrjkv = 0;      // self-correction reports attached
    int egyedidb = 0;       // copies of individual permits attached
};

// "2025.01.01 - 2025.01.31"
QString periodText(core::Date first, core::Date last);

// One line per record of the error list of the period; the rows are read when built.
ui::Report errorListReport(store::Table& tbhiba, const QString& organisation,
                           const QString& period);

QString summaryReportName(core::Date datum1);
ui::Report summaryReport(const RunResult& result, const SummaryHeading& heading);

// Where the screen sends its reports: the preview (with its print and PDF choices), or a
// test's recorder.
class ReportSink {
public:
    virtual ~ReportSink() = default;
    virtual void show(const ui::Report& report) = 0;
};

class PreviewSink : public ReportSink {
public:
    explicit PreviewSink(QWidget* parent) : parent_(parent) {}
    void show(const ui::Report& report) override { ui::previewReport(report, parent_); }

private:
    QWidget* parent_;
};

} // namespace wz::settlement
