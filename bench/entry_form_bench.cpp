// The prescription entry form over a large organisation: opening it (tables, work copies, the
// last prescription with its lines grid and totals shown) and moving to the next prescription
// with its Next button, on the demo installation with its prescriptions replaced by N of three
// lines each. The save of a new prescription through the rules is entry_bench's "save".
// Usage: entry_form_bench [prescriptions] [moves]
#include "bench_cli.h"
#include "core/rules/run_state.h"
#include "core/schema/schema.h"
#include "core/store/session.h"
#include "core/ui/unigomb.h"
#include "demo/demo_installation.h"
#include "demo/table_filler.h"
#include "prescriptions/screens/entry_form.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace wz;

namespace {

std::string pad(int64_t n, size_t width, char c) {
    std::string s = std::to_string(n);
    return std::string(width > s.size() ? width - s.size() : 0, c) + s;
}

// The organisation's prescriptions in twelve months of 2025, lines on the demo's own items.
void fill(const std::string& org, int n) {
    std::vector<std::string> items;
    {
        store::Session s;
        store::Table& cikkek = s.open(core::tablePath(org, "cikkek"));
        for (cikkek.goTop(); !cikkek.eof() && items.size() < 50; cikkek.skip())
            items.push_back(cikkek.text("cikk"));
    }
    core::TableFiller forg(core::tableDefn("forg"), core::tablePath(org, "forg"));
    core::TableFiller tet(core::tableDefn("forgtet"), core::tablePath(org, "forgtet"));
    for (int64_t i = 1; i <= n; ++i) {
        const std::string sorszam = pad(i, 6, ' ');
        const store::Date day(2025, int(1 + (i - 1) * 12 / n), int(1 + i % 28));
        forg.row().set("sorszam", sorszam).date("datum", day.ymd).set("forghely", "2000");
        forg.number("jog", 1).set("orvos", "1234567" + pad(i * 7919 % 1000003, 6, '0'));
        forg.set("taj", pad(i * 104729 % 999999937, 9, '0')).date("fdat", day.ymd);
        forg.date("bdat", day.ymd).date("kdat", day.ymd).set("bno", "M1610");
        forg.money("sertek", 300000).money("stbtam", 270000).money("sterit", 30000);
        for (int k = 0; k < 3; ++k) {
            tet.row().set("sorszam", sorszam).set("cikk", items[size_t(i + k) % items.size()]);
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

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::vector<uint64_t> sizes =
        bench::parseSizes(argc, argv, "[prescriptions] [moves]", {200000, 500});
    const int n = int(sizes[0]);
    const int moves = int(sizes[1]);
    QApplication app(argc, argv);
    const std::string main =
        (std::filesystem::temp_directory_path() / ("wzbench-" + std::to_string(::getpid())))
            .string();
    core::DemoOptions demo;
    demo.productCount = 300;
    demo.prescriptionsPerDay = 0;
    core::buildDemoInstallation(main, demo);
    const std::string org = main + "/D" + core::kDemoCodes[0];
    auto t0 = std::chrono::steady_clock::now();
    fill(org, n);
    bench::printResult("build", uint64_t(n), since(t0));

    store::Session session;
    session.searchPath().setDirectories({org, main + "/DATA"});
    core::RunState state;
    state.fokonyvtar = main;
    state.kurdir = main;
    state.maktualis = "D" + std::string(core::kDemoCodes[0]);
    state.aktdata = org + "/";
    state.sysdat = store::Date(2025, 12, 31);

    t0 = std::chrono::steady_clock::now();
    auto form = std::make_unique<prescriptions::EntryForm>(session, state, state.sysdat,
                                                           prescriptions::EntryFormLinks{});
    form->show();
    QApplication::processEvents();
    bench::printResult("form_open", uint64_t(n), since(t0));

    QAbstractButton* top = form->buttons().button(ui::Unigomb::Gomb_Top);
    QAbstractButton* next = form->buttons().button(ui::Unigomb::Gomb_Next);
    top->click();
    QApplication::processEvents();
    // The move itself (records read, fields and grid filled), then the repaint it causes.
    double total = 0, worst = 0, painting = 0;
    for (int i = 0; i < moves; ++i) {
        t0 = std::chrono::steady_clock::now();
        next->click();
        const auto moved = std::chrono::steady_clock::now();
        QApplication::processEvents();
        // What the event loop does between two key presses: the grid's replaced cell widgets go.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const double s = since(t0);
        painting += since(moved);
        total += s;
        worst = std::max(worst, s);
    }
    bench::printResult("form_next", uint64_t(n), total / moves);
    std::fprintf(stderr, "form_next %d moves mean %.3f ms (repaint %.3f ms) worst %.3f ms (%s)\n",
                 moves, total * 1000 / moves, painting * 1000 / moves, worst * 1000,
                 form->edit().sorszam().c_str());
    form.reset();
    session.closeAll();
    std::filesystem::remove_all(main);
    return 0;
}
