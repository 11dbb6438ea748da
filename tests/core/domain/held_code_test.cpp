#include "core/domain/held_code.h"

#include "core/store/session.h"
#include "core/store/store_error.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace wz::domain {
namespace {

class HeldCode : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string path = dir.file("cikkek.dbf");
        store::Session::createTable(path, {{"cikk", 'C', 9}, {"cikknev", 'C', 20}},
                                    {{"cikk", "cikk"}, {"cikknev", "cikknev"}});
        t = &session.open(path, store::openOptions("", "cikknev"));
        for (const char* c : {"111", "222", "222", "333"}) {
            t->appendBlank();
            t->replace("cikk", store::Value(std::string(c)));
            t->replace("cikknev", store::Value(std::string("név ") + c));
        }
    }
    test::TempDir dir;
    store::Session session;
    store::Table* t = nullptr;
};

TEST_F(HeldCode, AnotherRecordsCodeNotTheCurrentOnes) {
    struct Case {
        uint32_t on; // 0: past the end, as while a new record is being added
        const char* key;
        bool held;
    };
    const Case cases[] = {
        {1, "111", false},                                      // its own code only
        {1, "222", true},  {2, "222", true},                    // a twin holds it too
        {4, "333", false}, {4, "444", false}, {1, "22", false}, // a prefix is no match
        {0, "111", true},  {0, "444", false},
    };
    for (const auto& c : cases) {
        if (c.on)
            t->goTo(c.on);
        else
            t->goTo(99);
        EXPECT_EQ(heldByAnotherRecord(*t, "cikk", "cikk", c.key), c.held)
            << "on " << c.on << " key " << c.key;
        EXPECT_EQ(t->order(), "cikknev");
        EXPECT_EQ(t->recno(), c.on);
    }
}

TEST_F(HeldCode, PlaceKeptWhenTheLookFailsHalfWay) {
    // The code is found in the other order, then its field cannot be read.
    for (uint32_t on : {3u, 99u}) {
        t->goTo(on);
        EXPECT_THROW(heldByAnotherRecord(*t, "cikk", "nincs", "111"), store::StoreError);
        EXPECT_EQ(t->order(), "cikknev");
        EXPECT_EQ(t->recno(), on == 99u ? 0u : on);
    }
}

} // namespace
} // namespace wz::domain
