/*
 * Checks the table helpers that start-up uses, each against small tables made for the test:
 * finding a field's position, deciding whether a code is valid on a day, and numbering quasi
 * identifiers. Beside the result, the tests watch what a call does to the session, because these
 * helpers work on tables their caller may be using. The selected table, the record position and
 * the set of open tables must be the same afterwards.
 */
#include "core/startup/table_routines.h"

#include "core/rules/identifiers.h"
#include "installation_fixture.h"

#include <gtest/gtest.h>

namespace wz::core {
namespace {

namespace fs = std::filesystem;

using test_support::appendRecord;
using test_support::Installation;
using test_support::makeTable;

TEST(Fieldpos, FindsTheFieldWhateverTheCase) {
    Installation inst;
    makeTable(inst.main, "forghely");
    store::Session s;
    const store::Table& t = s.open((inst.main / "forghely.dbf").string());
    struct Case {
        const char* name;
        int pos;
    };
    // Positions count from 1, which leaves 0 free to mean that no field has the name; an empty
    // name gives 0 as well.
    for (const Case c :
         {Case{"forghely", 1}, Case{"FORGNEV", 2}, Case{"Antsz", 3}, Case{"nincs", 0}, Case{"", 0}})
        EXPECT_EQ(fieldpos(t, c.name), c.pos) << c.name;
}

TEST(Bnoparos, TheCodeMustBeThereAndValidOnTheDay) {
    Installation inst;
    makeTable(inst.data(), "bnotorzs");
    appendRecord(inst.data() / "bnotorzs.dbf",
                 {{"kod10", "A0010"}, {"erv_kezd", "20200101"}, {"erv_vege", "20241231"}});
    appendRecord(inst.data() / "bnotorzs.dbf",
                 {{"kod10", "M5410"}, {"erv_kezd", "20230601"}, {"erv_vege", "99991231"}});
    makeTable(inst.main, "forghely");
    store::Session s;
    s.open((inst.data() / "bnotorzs.dbf").string(), store::openOptions("bnotorzs", "bno"));
    s.open((inst.main / "forghely.dbf").string());
    // Makes a table other than bnotorzs the selected one, so that a lookup which left its own
    // table selected would show.
    s.select("forghely");
    struct Case {
        const char* code;
        Date day;
        bool valid;
    };
    // Both ends of the validity belong to it: A0010 holds on 1 January 2020 and on 31 December
    // 2024, but not on 1 January 2025.
    const Case cases[] = {
        {"A0010", Date(2022, 5, 5), true},   {"A0010", Date(2020, 1, 1), true},
        {"A0010", Date(2024, 12, 31), true}, {"A0010", Date(2025, 1, 1), false},
        {"M5410", Date(2023, 5, 31), false}, {"M5410", Date(2030, 1, 1), true},
        {"A001", Date(2022, 5, 5), false}, // only a prefix of a code
        {"Z999", Date(2022, 5, 5), false},   {"", Date(2022, 5, 5), false},
        {"     ", Date(2022, 5, 5), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bnoparos(s, c.code, c.day), c.valid) << c.code << " " << c.day.ymd;
        EXPECT_EQ(s.selected()->alias(), "FORGHELY") << "the selected table stays selected";
    }
}

class Kvaziv : public ::testing::Test {
protected:
    Installation inst;
    store::Session s;

    void SetUp() override {
        inst.addOrganisation("123456", "Kft", "Pécs");
        const fs::path forg = inst.org("123456") / "forg.dbf";
        appendRecord(forg, {{"sorszam", "     1"}, {"orvos", "912345678901234567"}});
        appendRecord(forg, {{"sorszam", "     2"}, {"orvos", "123456789012345678"}});
        // Deleted, so it must not be counted. Of the four records, the first and the fourth are
        // counted; the second begins with 1.
        appendRecord(forg, {{"sorszam", "     3"}, {"orvos", "900000000000000000"}}, true);
        appendRecord(forg, {{"sorszam", "     4"}, {"orvos", "900000000000000001"}});
        // kvaziv() receives only the session, so it finds the tables of the organisation through
        // this path.
        s.searchPath().setDirectories({inst.org("123456").string()});
    }
};

TEST_F(Kvaziv, CountsVisibleQuasiIdentifiersAndBuildsTheNextOne) {
    const std::string id = kvaziv(s, "90");
    // two visible quasi identifiers: the next is number 3; settler 3456, county 12
    EXPECT_EQ(id.substr(0, 17), "90034560000003129");
    // The three-argument form takes the count already present, 2, and not the next number, 3.
    // Comparing whole identifiers also covers the 18th character, left out above.
    EXPECT_EQ(id, kvaziv("90", 2, "123456"));
    EXPECT_EQ(id.size(), 18u);
    EXPECT_TRUE(s.aliases().empty()) << "what it opened it closes";
    EXPECT_EQ(kvaziv(s, "90"), id) << "nothing saved in between, the same identifier";
    EXPECT_EQ(kvaziv(s).substr(0, 2), "91");
}

TEST_F(Kvaziv, TheOpenForgKeepsItsPosition) {
    store::Table& forg = s.open("forg", store::openOptions("forg", "sorszam"));
    forg.seek("     2");
    ASSERT_EQ(forg.recno(), 2u);
    EXPECT_EQ(countQuasiIdentifiers(forg), 2);
    EXPECT_EQ(forg.recno(), 2u);

    // One step past the last record gives the other case, a position with no record to return to.
    forg.goBottom();
    forg.skip(1);
    ASSERT_TRUE(forg.eof());
    kvaziv(s, "");
    EXPECT_TRUE(forg.eof()) << "past the end before, past the end after";
    // forg was open before the call and stays so, while ceg, opened for the call, is closed.
    EXPECT_TRUE(s.isOpen("forg"));
    EXPECT_FALSE(s.isOpen("ceg"));
}

} // namespace
} // namespace wz::core
