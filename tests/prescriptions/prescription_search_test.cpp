/*
 * Checks searching the header table by whichever order is current: the order decides how the typed
 * text is read and what counts as a match. Three prescriptions numbered 9, 12 and 15, stored out
 * of order, are enough to hit a value, fall between two and run past the end. Each case compares
 * the result, the record the table is left on and the warning shown.
 */
#include "prescriptions/prescription_search.h"

#include "core/store/session.h"
#include "prescriptions/forg_fixture.h"
#include "support/scripted_messages.h"

#include <gtest/gtest.h>

namespace wz::prescriptions {
namespace {

class PrescriptionSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        fx.add({{12, 20240110, "111222333", "1234567890123", 1, "0001", false, "", {}},
                {15, 20240112, "444555666", "2234567890123456", 1, "0001", false, "", {}},
                {9, 20240115, "777888999", "9934567890123", 1, "0001", false, "", {}}});
        forg = &session.open(fx.forgPath(), store::openOptions("forg", "sorszam"));
    }

    test::ForgFixture fx;
    store::Session session;
    store::Table* forg = nullptr;
    wz::test::ScriptedMessages messages;
};

TEST_F(PrescriptionSearchTest, EachOrderFindsWholeValuesAndWarnsOtherwise) {
    struct Case {
        const char* order;
        const char* text;
        SearchResult result;
        const char* sorszamAfter; // "" when the table is at its end
        const char* warning;      // "" when none
    };
    // An inexact search goes to the next higher value: 13 gives 15, and taj 5 gives 777888999.
    // Past the highest, 99 gives the last one, 15. A date without a match leaves the table at its
    // end instead. Input that cannot be a value, such as seven digits or month 13, leaves the
    // table on 9.
    const Case cases[] = {
        {"sorszam", "12", SearchResult::Found, "    12", ""},
        {"sorszam", " 9 ", SearchResult::Found, "     9", ""},
        {"sorszam", "13", SearchResult::Nearest, "    15", "Nincs pontos sorszám!"},
        {"sorszam", "99", SearchResult::Nearest, "    15", "Nincs pontos sorszám!"},
        {"sorszam", "1234567", SearchResult::Ignored, "     9", ""},
        {"datum", "2024.01.12", SearchResult::Found, "    15", ""},
        {"datum", "2024.1.12", SearchResult::Ignored, "     9", "Dátumforma: ÉÉÉÉ.HH.NN"},
        {"datum", "2024.13.12", SearchResult::Ignored, "     9", "Dátumforma: ÉÉÉÉ.HH.NN"},
        {"datum", "2024.01.11", SearchResult::NotFound, "", "Nincs ilyen dátum!"},
        {"orvos", "2234567890123456", SearchResult::Found, "    15", ""},
        {"orvos", "2234567890", SearchResult::Nearest, "    15",
         "Nincs pontosan ilyen vény!\n(rááll a legközelebbire)"},
        {"taj", "111222333", SearchResult::Found, "    12", ""},
        {"taj", "5", SearchResult::Nearest, "     9",
         "Nincs pontosan ilyen TAJ!\n(rááll a legközelebbire)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.order) + " " + c.text);
        forg->setOrder("sorszam");
        // Must come before the order of the case is set: each case starts on 9, whereas the first
        // by datum is 12.
        forg->goTop(); // "     9"
        forg->setOrder(c.order);
        messages.shown.clear();
        EXPECT_EQ(searchPrescription(*forg, c.text, messages), c.result);
        // At the end of the table there is no record to read a number from.
        EXPECT_EQ(forg->eof() ? std::string() : forg->text("sorszam"), c.sorszamAfter);
        if (*c.warning) {
            ASSERT_EQ(messages.shown.size(), 1u);
            EXPECT_EQ(messages.shown[0], (wz::test::ShownMessage{"warning", c.warning, ""}));
        } else {
            EXPECT_TRUE(messages.shown.empty());
        }
    }
}

} // namespace
} // namespace wz::prescriptions
