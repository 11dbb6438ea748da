/*
 * Exercises the switch between the current item table and its archived monthly copies.
 * itemMasterRows lists the choices, and the index of a row in that list is what chooseItemMaster
 * takes, row 0 being the current table. The tests run on real table files below the fixture's
 * temporary directory, and the recorded messages show what the user is told.
 */
#include "masterdata/item_master_choice.h"

#include "core/rules/run_state.h"
#include "md_fixture.h"

#include <filesystem>

namespace wz::masterdata::test {
namespace {

using wz::test::ShownMessage;

TEST_F(MasterFixture, ItemMasterChoiceRefusesMissingOrEmptyArchive) {
    EXPECT_FALSE(itemMasterRows(org, messages));
    // The directory now exists but holds no copies, so the second call gets past the first refusal
    // and ends in the other one. It also passes the path with a trailing separator.
    dir.mkdir("D123456/ARHCIK");
    EXPECT_FALSE(itemMasterRows(org + "/", messages));
    EXPECT_EQ(messages.shown,
              (std::vector<ShownMessage>{
                  {"error", org + core::kDirSep + "ARHCIK könyvtár nem található!", "HIBA"},
                  {"error", "Korábbi cikktörzs nem található!", "HIBA"}}));
}

TEST_F(MasterFixture, ItemMasterChoiceReopensTheChosenTableInCodeOrder) {
    addItem({.cikk = "200000002", .cikknev = "MAI"});
    const std::string arch = dir.mkdir("D123456/ARHCIK");
    // Two monthly copies; the older one has lost its index file.
    for (const char* name : {"CIKK_2025_02", "CIKK_2025_01"}) {
        core::createTable(core::tableDefn("cikkek"), arch + "/" + name + ".dbf");
        store::Session w;
        auto& t = w.open(arch + "/" + name + ".dbf");
        // The higher code is appended first, so the physical order differs from the code order and
        // goTop can land on 100000001 only if the index is in force.
        for (const char* code : {"100000009", "100000001"}) {
            t.appendBlank();
            t.replace("cikk", Value(std::string(code)));
            t.replace("cikknev", Value(std::string(name)));
        }
    }
    std::filesystem::remove(arch + "/CIKK_2025_01.cdx");
    const auto rows = itemMasterRows(org, messages);
    ASSERT_TRUE(rows);
    EXPECT_EQ(*rows, (std::vector<std::string>{"Aktuális havi törzs", "CIKK_2025_01.dbf",
                                               "CIKK_2025_02.dbf"}));
    store::Session s;
    s.open(org + "/cikkek.dbf", store::openOptions("cikkek", "cikknev"));
    // Row 1 is the copy without an index file, so finding the order "cikk" afterwards shows that
    // the index was built again. The session had the table open in "cikknev" order before.
    EXPECT_EQ(chooseItemMaster(s, org, *rows, 1, messages), "CIKK_2025_01");
    auto& t = s.table("cikkek");
    EXPECT_EQ(t.order(), "cikk");
    t.goTop();
    EXPECT_EQ(t.trimmed("cikk"), "100000001");
    EXPECT_EQ(t.trimmed("cikknev"), "CIKK_2025_01");
    EXPECT_EQ(chooseItemMaster(s, org, *rows, 0, messages), "CIKKEK");
    s.table("cikkek").goTop();
    EXPECT_EQ(s.table("cikkek").trimmed("cikk"), "200000002");
    EXPECT_EQ(messages.shown,
              (std::vector<ShownMessage>{
                  {"information", "CIKK_2025_01", "Cikktörzs átállítva"},
                  {"information", "CIKKEK (aktuális törzs)", "Cikktörzs visszaállítva"}}));
}

} // namespace
} // namespace wz::masterdata::test
