// Measures opening the item picker and the fund master list and searching them on a fund master
// of 50 000 products and an item master of 20 000 items. Usage: picker_bench [products] [items]
#include "bench_cli.h"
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

// Lets searches and the picker raise messages without stopping: texts are dropped and both kinds
// of question get yes.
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
    const std::vector<uint64_t> sizes =
        bench::parseSizes(argc, argv, "[products] [items]", {50000, 20000});
    const int products = int(sizes[0]);
    const int items = int(sizes[1]);
    char tmpl[] = "/tmp/wz-picker-XXXXXX";
    if (!::mkdtemp(tmpl)) return 1;
    const std::string dir = tmpl;
    core::createTable(core::tableDefn("oep"), dir + "/oep.dbf");
    core::createTable(core::tableDefn("cikkek"), dir + "/cikkek.dbf");
    {
        // Fills both tables in one transaction and ends the session before the measured one opens
        // them.
        store::Session w;
        w.begin();
        bench::fillProducts(w.open(dir + "/oep.dbf"), products, 1);
        bench::fillProducts(w.open(dir + "/cikkek.dbf"), items, 2);
        w.commit();
    }
    Silent messages;
    store::Session s;
    store::Table& cikkek = s.open(dir + "/cikkek.dbf", store::openOptions("cikkek", "cikk"));
    // The picker is built, started and destroyed inside the timed function, so the figure includes
    // its destruction. The fundPanel call is there for its work; its result is dropped.
    bench::printResult("picker_open", uint64_t(items), bench::timed([&] {
                           masterdata::ItemPicker p(s, cikkek, messages, dir + "/oep.dbf");
                           p.start("orté 12");
                           (void)p.fundPanel();
                       }));
    // A second picker, opened outside the timers, serves both searches, so neither figure contains
    // the cost of opening.
    masterdata::ItemPicker picker(s, cikkek, messages, dir + "/oep.dbf");
    picker.start("");
    bench::printResult("picker_search_name", uint64_t(items),
                       bench::timed([&] { picker.list().search("SZEMÜVEG 1234"); }));
    bench::printResult("picker_search_contains", uint64_t(items),
                       bench::timed([&] { picker.list().search("?ÜVEG 1999"); }));
    // The picker object lives until main returns, which is after closeAll, so it is closed here
    // while its tables are still open.
    picker.close();

    // Declared outside the timed function because the list below goes on using the table. The
    // session owns the table, so the pointer is good until closeAll.
    store::Table* oep = nullptr;
    bench::printResult("fund_open", uint64_t(products), bench::timed([&] {
                           oep = &s.open(dir + "/oep.dbf", store::openOptions("oep", "cikknev"));
                           oep->goTop();
                       }));
    masterdata::ListSearch list(*oep, masterdata::kFundTags, messages);
    bench::printResult("fund_search_name", uint64_t(products),
                       bench::timed([&] { list.search("KATÉTER 4711"); }));
    // Switching the order sits outside the timer, so the next figure is for the search by code
    // alone.
    list.setOrder(masterdata::ListOrder::Code);
    // Looks for a product from the middle of the master, number 25000 with the default size.
    bench::printResult("fund_search_code", uint64_t(products),
                       bench::timed([&] { list.search(bench::productCode(products / 2)); }));
    // Back to name order, since the next pattern is part of a name and not a code.
    list.setOrder(masterdata::ListOrder::Name);
    bench::printResult("fund_search_contains", uint64_t(products),
                       bench::timed([&] { list.search("?TASAK 49999"); }));
    // Ends the use of oep, list and cikkek, and comes before their files are deleted.
    s.closeAll();
    std::filesystem::remove_all(dir);
    return 0;
}
