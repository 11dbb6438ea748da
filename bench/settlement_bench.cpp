// Measures a settlement run over one month of 20 000 prescriptions with 60 000 lines, the
// files included. Usage: settlement_bench [prescriptions [keep-dir]]
#include "bench_cli.h"
#include "settlement_month.h"

#include "core/schema/schema.h"
#include "core/store/opened_tables.h"
#include "core/store/session.h"
#include "settlement/delivery.h"
#include "settlement/settle_period.h"
#include "settlement/settlement_tables.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace wz;

int main(int argc, char** argv) {
    // The second argument is the folder the files are kept in, not a size.
    const int n =
        int(bench::parseSizes(std::min(argc, 2), argv, "[prescriptions [keep-dir]]", {20000})[0]);
    const std::string dir = bench::buildSettlementMonth(n);

    bench::resetPeakMemory();
    const auto t0 = std::chrono::steady_clock::now();
    store::Session s;
    store::OpenedTables tables(s);
    settlement::openSettlement(s, tables, {dir, dir, false, false});
    settlement::SettleInput in;
    in.run.settings.datum1 = core::Date(2025, 1, 1);
    in.run.settings.datum2 = core::Date(2025, 1, 31);
    in.run.settings.tbkod = "123456";
    in.run.settings.tbsorsz = 1;
    in.tbdb = "1";
    in.tbfeladDir = dir;
    const settlement::SettledPeriod settled = settlement::settlePeriod(s, in);
    const settlement::RunResult& r = settled.result;
    const settlement::SettlementOutput& out = settled.output;
    settlement::DeliveryContext ctx;
    ctx.tbdb = "1";
    ctx.datum1 = in.run.settings.datum1;
    ctx.datum2 = in.run.settings.datum2;
    const auto t1 = std::chrono::steady_clock::now();
    bench::printResult("settlement", uint64_t(n), std::chrono::duration<double>(t1 - t0).count());
    bench::printPeakMemory("settlement");
    std::fprintf(stderr, "%lld records, %lld rejected\n", static_cast<long long>(r.records),
                 static_cast<long long>(r.rejected));

    // The diskette split of 60 000 records: drive A, 3600 records a diskette.
    struct Ready : settlement::DriveAccess {
        bool ready() override { return true; }
        bool empty() override { return true; }
    } access;
    // The month's first 60 000 records, repeated where it has fewer.
    settlement::SettlementOutput many;
    many.header = out.header;
    while (many.items.size() < 60000 && !out.items.empty())
        many.items.push_back(out.items[many.items.size() % out.items.size()]);
    const std::string floppy = dir + "/floppy";
    std::filesystem::create_directories(floppy);
    const auto t2 = std::chrono::steady_clock::now();
    settlement::DeliveryServices services;
    services.diskette = &access;
    settlement::deliver({settlement::Medium::Kind::Diskette, floppy, 'A'}, many, ctx, services);
    const auto t3 = std::chrono::steady_clock::now();
    bench::printResult("diskette_split", many.items.size(),
                       std::chrono::duration<double>(t3 - t2).count());
    tables.closeAll();
    s.closeAll();
    // The files stay for a comparison when asked: settlement_bench N KEEP_DIR.
    if (argc > 2)
        std::filesystem::rename(dir, argv[2]);
    else
        std::filesystem::remove_all(dir);
    return 0;
}
