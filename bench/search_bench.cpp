// Measures the prescription search and list over 200 000 prescriptions with 600 000 lines in
// ten months: the first match of a search by TAJ and by identifier with the grid's first rows
// read, the PDF of one month's detailed list (20 000 prescriptions) and its print preview, the
// month's summary with its summary tables, and the PDF of the summary. The peak memory of the
// detailed PDF, the preview and the summary goes to stderr; WZ_BENCH_KEEP=1 leaves the
// installation, the PDFs and a picture of the preview (preview.png) in place.
// Usage: search_bench [prescriptions]
#include "bench_cli.h"
#include "core/schema/schema.h"
#include "core/store/session.h"
#include "demo/table_filler.h"
#include "prescriptions/prescription_list.h"
#include "prescriptions/prescription_search.h"
#include "prescriptions/screens/prescription_reports.h"

#include <QApplication>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

using namespace wz;

namespace {

std::string pad(int64_t n, size_t width, char c) {
    std::string s = std::to_string(n);
    return std::string(width > s.size() ? width - s.size() : 0, c) + s;
}

// Every tenth of the prescriptions falls into one month of 2025.
store::Date dayOf(int64_t i, int n) {
    const int month = int(1 + (i - 1) * 10 / n);
    return store::Date(2025, month, int(1 + i % 28));
}

void build(const std::string& dir, int n) {
    core::TableFiller forg(core::tableDefn("forg"), core::tablePath(dir, "forg"));
    core::TableFiller tet(core::tableDefn("forgtet"), core::tablePath(dir, "forgtet"));
    for (int64_t i = 1; i <= n; ++i) {
        const std::string sorszam = pad(i, 6, ' ');
        const store::Date day = dayOf(i, n);
        forg.row().set("sorszam", sorszam).date("datum", day.ymd).set("forghely", "0001");
        forg.number("jog", 1 + i % 9).set("orvos", "1234567" + pad(i * 7919 % 1000003, 6, '0'));
        forg.set("taj", pad(i * 104729 % 999999937, 9, '0')).date("fdat", day.ymd);
        forg.money("sertek", 300000).money("stbtam", 270000).money("sterit", 30000);
        for (int k = 0; k < 3; ++k) {
            tet.row().set("sorszam", sorszam).set("cikk", "31234567" + std::to_string(k));
            tet.set("cikknev", "Gyógyászati segédeszköz " + std::to_string(i % 40 + k));
            tet.number("menny", 1).money("ertek", 100000).money("tbtam", 90000);
            tet.money("terit", 10000).set("afa", "  5").set("tip", "A");
        }
    }
    tet.finish();
    forg.finish();
}

double since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

class Quiet : public core::Messages {
public:
    void error(std::string_view, std::string_view) override {}
    void warning(std::string_view, std::string_view) override {}
    void information(std::string_view, std::string_view) override {}
    bool question(std::string_view, std::string_view, Answer) override { return false; }
    bool yesNoWarning(std::string_view, std::string_view) override { return false; }
};

// The search and the rows a grid shows from the match on.
double search(store::Table& forg, const char* tag, const std::string& text) {
    Quiet quiet;
    const auto t0 = std::chrono::steady_clock::now();
    forg.setOrder(tag);
    prescriptions::searchPrescription(forg, text, quiet);
    for (int r = 0; r < 15 && !forg.eof(); ++r, forg.skip()) (void)forg.get("sertek");
    return since(t0);
}

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const int n = int(bench::parseSizes(argc, argv, "[prescriptions]", {200000})[0]);
    QApplication app(argc, argv);
    const std::string dir =
        (std::filesystem::temp_directory_path() / ("wzbench-" + std::to_string(::getpid())))
            .string();
    std::filesystem::create_directories(dir);
    auto t0 = std::chrono::steady_clock::now();
    build(dir, n);
    bench::printResult("build", uint64_t(n), since(t0));

    store::Session s;
    store::Table& forg = s.open(core::tablePath(dir, "forg"), store::openOptions("forg"));
    store::Table& tet =
        s.open(core::tablePath(dir, "forgtet"), store::openOptions("forgtet", "sorszam"));
    const int64_t probe = n / 2 + 17;
    bench::printResult("search_taj", uint64_t(n),
                       search(forg, "taj", pad(probe * 104729 % 999999937, 9, '0')));
    bench::printResult("search_orvos", uint64_t(n),
                       search(forg, "orvos", "1234567" + pad(probe * 7919 % 1000003, 6, '0')));

    prescriptions::ListCriteria c;
    c.from = store::Date(2025, 3, 1);
    c.to = store::Date(2025, 3, 31);
    // The detailed list reads its lines from the tables as it is painted, so its time includes
    // the selection; it runs first, so its peak is its own.
    const prescriptions::ListHeading h{QStringLiteral("Bench Kft."), c.from, c.to, 0};
    int64_t lines = 0;
    prescriptions::visitLines(forg, tet, c,
                              [&](const store::Table&, const store::Table&) { ++lines; });
    {
        t0 = std::chrono::steady_clock::now();
        QPdfWriter writer(QString::fromStdString(dir + "/measure.pdf"));
        writer.setResolution(300);
        const ui::Report r = prescriptions::forglistReport(forg, tet, c, h);
        ui::setReportPageLayout(r, writer);
        const ui::ReportLayout l = ui::measureReport(r, writer);
        bench::printResult("measure_forglist", uint64_t(lines), since(t0));
        std::fprintf(stderr, "measure_forglist %.1f pt%s\n", l.pointSize,
                     l.shrunk ? ", shrunk" : "");
    }
    bench::resetPeakMemory();
    t0 = std::chrono::steady_clock::now();
    wz::ui::exportPdf(prescriptions::forglistReport(forg, tet, c, h),
                      QString::fromStdString(dir + "/forglist.pdf"));
    bench::printResult("pdf_forglist", uint64_t(lines), since(t0));
    std::fprintf(stderr, "pdf_forglist %lld bytes\n",
                 static_cast<long long>(std::filesystem::file_size(dir + "/forglist.pdf")));
    bench::printPeakMemory("pdf_forglist");
    // The summary as the list screen makes it: the lines read one at a time, the groups held.
    bench::resetPeakMemory();
    t0 = std::chrono::steady_clock::now();
    const std::vector<prescriptions::SummaryRow> summary =
        prescriptions::summariseLines(forg, tet, c);
    prescriptions::writeSummaryTables(summary, dir);
    bench::printResult("list_month", uint64_t(lines), since(t0));
    bench::printPeakMemory("list_month");

    // The list screen's print preview of the same list: every page painted for the preview. It
    // runs last but one, as the memory it frees is not given back at once.
    {
        bench::resetPeakMemory();
        t0 = std::chrono::steady_clock::now();
        QPrinter printer(QPrinter::HighResolution);
        const std::unique_ptr<QPrintPreviewDialog> preview(
            ui::makePreview(prescriptions::forglistReport(forg, tet, c, h), printer));
        auto* view = preview->findChild<QPrintPreviewWidget*>();
        view->updatePreview();
        bench::printResult("preview_forglist", uint64_t(lines), since(t0));
        std::fprintf(stderr, "preview_forglist %d pages\n", view->pageCount());
        bench::printPeakMemory("preview_forglist");
        if (const char* keep = std::getenv("WZ_BENCH_KEEP"); keep && *keep == '1') {
            preview->show();
            QApplication::processEvents();
            preview->grab().save(QString::fromStdString(dir + "/preview.png"));
        }
    }

    t0 = std::chrono::steady_clock::now();
    wz::ui::exportPdf(prescriptions::forgosszReport(summary, h),
                      QString::fromStdString(dir + "/forgossz.pdf"));
    bench::printResult("pdf_forgossz", summary.size(), since(t0));
    if (const char* keep = std::getenv("WZ_BENCH_KEEP"); keep && *keep == '1') {
        std::fprintf(stderr, "kept %s\n", dir.c_str());
        return 0;
    }
    s.closeAll();
    std::filesystem::remove_all(dir);
    return 0;
}
