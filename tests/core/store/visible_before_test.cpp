// The place of the current record in its order, counted from the index: for every record, in
// every order, with deleted records hidden or shown, it is the number of steps a walk from the
// top takes to reach it.
#include "store_fixture.h"

#include <gtest/gtest.h>

using namespace wz::store;
using wz::test::TempDir;

TEST(VisibleBefore, IsTheWalkFromTheTopInEveryOrder) {
    TempDir dir;
    // Names repeating, so ties are ordered by record number; every fifth record deleted.
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i) names.push_back(std::string(1, char('A' + i * 7 % 5)));
    const std::string path = wz::test::makeHeaderTable(dir, "forg", 40, names);
    Session s;
    Table& t = s.open(path, openOptions("", "", true));
    std::vector<idx::TagDef> tags = wz::test::headerTags();
    tags.push_back({"nevdesc", "nev", idx::KeyType::Text, true});
    t.rebuildIndex(tags);
    for (uint32_t r = 5; r <= 40; r += 5) {
        t.goTo(r);
        t.deleteRecord();
    }
    for (const char* order : {"", "sorszam", "datum", "nev", "nevdesc"}) {
        for (bool shown : {false, true}) {
            SCOPED_TRACE(std::string(order) + (shown ? ", deleted shown" : ""));
            t.setOrder(order);
            t.setShowDeleted(shown);
            std::vector<uint32_t> walked;
            for (t.goTop(); !t.eof(); t.skip()) walked.push_back(t.recno());
            const uint32_t live = t.visibleCount();
            for (size_t i = 0; i < walked.size(); ++i) {
                t.goTo(walked[i]);
                EXPECT_EQ(t.visibleBefore(), std::optional<uint32_t>(uint32_t(i))) << walked[i];
                // The count read with the place is the table's count, whatever is shown.
                uint32_t visible = 0;
                EXPECT_EQ(t.visibleBefore(&visible), std::optional<uint32_t>(uint32_t(i)));
                EXPECT_EQ(visible, live) << walked[i];
            }
            t.goBottom();
            t.skip();
            EXPECT_EQ(t.visibleBefore(), std::nullopt) << "past the end";
        }
    }
    t.setShowDeleted(false);
    // A transaction's changes move records the index does not know of yet.
    s.begin();
    t.goTo(2);
    t.replace("nev", std::string("Z"));
    EXPECT_EQ(t.visibleBefore(), std::nullopt);
    s.rollback();
}
