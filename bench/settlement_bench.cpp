// Measures a settlement run over one month of 20 000 prescriptions with 60 000 lines, the
// files included. Usage: settlement_bench [prescriptions]
#include "core/schema/schema.h"
#include "core/store/session.h"
#include "settlement/delivery.h"
#include "settlement/settlement_run.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace wz;

namespace {

std::string pad(int n, size_t width, char c) {
    std::string s = std::to_string(n);
    return std::string(width > s.size() ? width - s.size() : 0, c) + s;
}

void build(const std::string& dir, int prescriptions) {
    for (const char* t : {"ceg", "forg", "forgtet", "cikkek", "forghely"})
        core::createTable(core::tableDefn(t), core::tablePath(dir, t));
    settlement::recreateSettlementTables(dir);
    store::Session s;
    store::Table& forg = s.open(core::tablePath(dir, "forg"));
    store::Table& tet = s.open(core::tablePath(dir, "forgtet"));
    store::Table& place = s.open(core::tablePath(dir, "forghely"));
    s.begin();
    place.appendBlank();
    place.replace("forghely", store::Value(std::string("0001")));
    auto txt = [](const std::string& v) { return store::Value(v); };
    auto num = [](int64_t u) { return store::Value(store::Decimal(u, 2)); };
    for (int i = 1; i <= prescriptions; ++i) {
        const std::string sorszam = pad(i, 6, ' ');
        const store::Date day(2025, 1, 1 + i % 28);
        forg.appendBlank();
        forg.replace("sorszam", txt(sorszam));
        forg.replace("datum", store::Value(day));
        forg.replace("forghely", txt("0001"));
        forg.replace("jog", store::Value(store::Decimal(1, 0)));
        forg.replace("antsz", txt("ABC123456"));
        forg.replace("orvos", txt("123456789012" + pad(i, 6, '0')));
        forg.replace("taj", txt("123456788"));
        forg.replace("pecset", txt("123456"));
        forg.replace("fdat", store::Value(day));
        forg.replace("bdat", store::Value(day));
        forg.replace("kdat", store::Value(day));
        forg.replace("szuldat", store::Value(store::Date(1950, 1, 1)));
        forg.replace("bno", txt("M170"));
        forg.replace("hely", txt("I"));
        for (int k = 0; k < 3; ++k) {
            tet.appendBlank();
            tet.replace("sorszam", txt(sorszam));
            tet.replace("cikk", txt("31234567" + std::to_string(k)));
            tet.replace("menny", num(100));
            tet.replace("far", num(100000 + k));
            tet.replace("tbar", num(80000));
            tet.replace("tbft", num(40000));
            tet.replace("tbsz", txt(" 50"));
            tet.replace("afa", txt("  5"));
            tet.replace("tip", txt("A"));
            tet.replace("fmenny", num(100));
        }
    }
    s.commit();
}

} // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 20000;
    const std::string dir =
        (std::filesystem::temp_directory_path() / ("wzbench-" + std::to_string(::getpid())))
            .string();
    std::filesystem::create_directories(dir);
    build(dir, n);

    const auto t0 = std::chrono::steady_clock::now();
    store::Session s;
    settlement::openSettlementTables(s, dir, dir, false, false);
    settlement::RunInput in;
    in.settings.datum1 = core::Date(2025, 1, 1);
    in.settings.datum2 = core::Date(2025, 1, 31);
    in.settings.tbkod = "123456";
    in.settings.tbsorsz = 1;
    const settlement::RunResult r = settlement::runSettlement(s, in);
    const settlement::SettlementOutput out = settlement::readSettlementOutput(s);
    settlement::DeliveryContext ctx;
    ctx.tbdb = "1";
    ctx.datum1 = in.settings.datum1;
    ctx.datum2 = in.settings.datum2;
    settlement::writeTbfelad(dir, out, ctx);
    const auto t1 = std::chrono::steady_clock::now();
    std::printf("%d prescriptions, %lld records, %lld rejected: %.3f s\n", n,
                static_cast<long long>(r.records), static_cast<long long>(r.rejected),
                std::chrono::duration<double>(t1 - t0).count());
    s.closeAll();
    std::filesystem::remove_all(dir);
    return 0;
}
