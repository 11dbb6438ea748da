// Measures opening the item picker and the fund master list and searching them on a fund master
// of 50 000 products and an item master of 20 000 items. Usage: picker_bench [products] [items]
#include "bench_products.h"
#include "core/rules/messages.h"
#include "core/schema/schema.h"
#include "core/store/session.h"
#include "masterdata/list_search.h"
#include "masterdata/picker.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace wz;

namespace {

class Silent : public core::Messages {
public:
    void error(std::string_view, std::string_view) override {}
    void warning(std::string_view, std::string_view) override {}
    void information(std::string_view, std::string_view) override {}
    bool question(std::string_view, std::string_view, Answer) override { return true; }
    bool yesNoWarning(std::string_view, std::string_view) override { return true; }
};

} // namespace

int main(int argc, char** argv) {
    const int products = argc > 1 ? std::atoi(argv[1]) : 50000;
    const int items = argc > 2 ? std::atoi(argv[2]) : 20000;
    char tmpl[] = "/tmp/wz-picker-XXXXXX";
    if (!::mkdtemp(tmpl)) return 1;
    const std::string dir = tmpl;
    core::createTable(core::tableDefn("oep"), dir + "/oep.dbf");
    core::createTable(core::tableDefn("cikkek"), dir + "/cikkek.dbf");
    {
        store::Session w;
        w.begin();
        bench::fillProducts(w.open(dir + "/oep.dbf"), products, 1);
        bench::fillProducts(w.open(dir + "/cikkek.dbf"), items, 2);
        w.commit();
    }
    Silent messages;
    store::Session s;
    store::Table& cikkek = s.open(dir + "/cikkek.dbf", store::openOptions("cikkek", "cikk"));
    std::printf("picker_open %d %.4f\n", products, bench::timed([&] {
                    masterdata::ItemPicker p(s, cikkek, messages, dir + "/oep.dbf");
                    p.start("orté 12");
                    (void)p.fundPanel();
                }));
    masterdata::ItemPicker picker(s, cikkek, messages, dir + "/oep.dbf");
    picker.start("");
    std::printf("picker_search_name %d %.4f\n", items,
                bench::timed([&] { picker.list().search("SZEMÜVEG 1234"); }));
    std::printf("picker_search_contains %d %.4f\n", items,
                bench::timed([&] { picker.list().search("?ÜVEG 1999"); }));
    picker.close();

    store::Table* oep = nullptr;
    std::printf("fund_open %d %.4f\n", products, bench::timed([&] {
                    oep = &s.open(dir + "/oep.dbf", store::openOptions("oep", "cikknev"));
                    oep->goTop();
                }));
    masterdata::ListSearch list(*oep, masterdata::kFundTags, messages);
    std::printf("fund_search_name %d %.4f\n", products,
                bench::timed([&] { list.search("KATÉTER 4711"); }));
    list.setOrder(masterdata::ListOrder::Code);
    std::printf("fund_search_code %d %.4f\n", products,
                bench::timed([&] { list.search(bench::productCode(products / 2)); }));
    list.setOrder(masterdata::ListOrder::Name);
    std::printf("fund_search_contains %d %.4f\n", products,
                bench::timed([&] { list.search("?TASAK 49999"); }));
    s.closeAll();
    std::filesystem::remove_all(dir);
    return 0;
}
