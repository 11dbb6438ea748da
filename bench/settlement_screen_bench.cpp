// Measures the settlement screen from pressing Start to the summary shown: the run over a month
// of 20 000 prescriptions with 60 000 lines, the error list and summary laid out and painted
// (into a PDF, as the preview paints its pages), the tbfelad copy written.
// Usage: settlement_screen_bench [prescriptions]
#include "bench_cli.h"
#include "settlement_month.h"

#include "core/rules/crypt.h"
#include "core/rules/run_state.h"
#include "core/ui/report.h"
#include "settlement/screens/settlement_reports.h"
#include "settlement/screens/settlement_screen.h"
#include "support/scripted_message_boxes.h"

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

using namespace wz;

namespace {

// Stands in for the on-screen preview: show() renders the whole report to a PDF at once, so
// painting runs inside the call. The file takes the report's name, so two reports of the same name
// would go to the same path.
class PaintingSink : public settlement::ReportSink {
public:
    explicit PaintingSink(std::string dir) : dir_(std::move(dir)) {}
    void show(const ui::Report& r) override {
        ui::exportPdf(r, QString::fromStdString(dir_ + "/" + r.name.toStdString() + ".pdf"));
    }

private:
    std::string dir_;
};

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const int n = int(bench::parseSizes(argc, argv, "[prescriptions]", {20000})[0]);
    // Built before the application starts its threads, as the month is built by a child.
    const std::string dir = bench::buildSettlementMonth(n);
    QApplication app(argc, argv);
    {
        store::Session s;
        store::Table& ceg = s.open(core::tablePath(dir, "ceg"));
        ceg.appendBlank();
        ceg.replace("tbkod", store::Value(core::crypt("123456")));
        ceg.replace("tbdb", store::Value(std::string("1")));
        ceg.replace("tbzar", store::Value(store::Date(2024, 12, 31)));
        ceg.replace("tbsorsz", store::Value(store::Decimal(4, 0)));
    }
    core::RunState state = core::initialRunState(dir, core::Date(2025, 2, 3), "");
    state.aktdata = dir + "/";
    state.tb_path = dir + "/tbfelad/";
    state.tbutv = dir + "/";
    ui::ScriptedMessageBoxes boxes;
    PaintingSink reports(dir);
    settlement::TbelszamServices services;
    services.reports = &reports;
    store::Session session;
    double seconds = 0;
    {
        settlement::SettlementScreen screen(session, state, services);
        bench::resetPeakMemory();
        const auto t0 = std::chrono::steady_clock::now();
        screen.startRun();
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        bench::printResult("settlement_screen", uint64_t(n), seconds);
        bench::printPeakMemory("settlement_screen");
        std::fprintf(stderr, "%lld records\n", static_cast<long long>(screen.runResult()->records));
    }
    session.closeAll();
    std::filesystem::remove_all(dir);
    return 0;
}
