/*
 * Checks the rules applied to the fields of an item as they are typed. The code check searches a
 * real table and must leave its position and order as it found them, while the support type and
 * amount checks depend on their arguments alone. A refusal comes back as false or nullopt, and the
 * code and support type checks also show a message.
 */
#include "masterdata/item_rules.h"

#include "md_fixture.h"

namespace wz::masterdata::test {
namespace {

TEST_F(MasterFixture, ItemCodeMustBeFreeOnAnotherRecord) {
    addItem({.cikk = "100000001", .cikknev = "ELSO"});
    store::Session s;
    auto& t = s.open(org + "/cikkek.dbf", store::openOptions("cikkek", "cikknev"));
    EXPECT_FALSE(itemScreenOpensPicker(t));
    t.appendBlank(); // the new item being typed
    EXPECT_TRUE(itemScreenOpensPicker(t));
    // The search for a duplicate moves through the same table the screen is editing. If the record
    // number were not restored, the next write would land on the record that was found.
    const uint32_t self = t.recno();
    EXPECT_TRUE(checkItemCode(t, "", messages));
    EXPECT_TRUE(checkItemCode(t, "100000002", messages));
    EXPECT_FALSE(checkItemCode(t, "100000001", messages));
    EXPECT_EQ(t.recno(), self);
    EXPECT_EQ(t.order(), "cikknev");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Létező TTT kód!");
    t.setOrder("cikk");
    ASSERT_TRUE(t.seek("100000001"));
    EXPECT_TRUE(checkItemCode(t, "100000001", messages)); // its own code
}

TEST(ItemRules, SupportTypeAndAmounts) {
    wz::test::ScriptedMessages msgs;
    // An accepted type comes back in upper case and right-aligned to three characters, so "nt "
    // becomes " NT".
    EXPECT_EQ(checkSupportType("90", msgs), " 90");
    EXPECT_EQ(checkSupportType("fix", msgs), "FIX");
    EXPECT_EQ(checkSupportType("0", msgs), "  0");
    EXPECT_EQ(checkSupportType("nt ", msgs), " NT");
    EXPECT_TRUE(msgs.shown.empty());
    EXPECT_EQ(checkSupportType("91", msgs), std::nullopt);
    EXPECT_EQ(checkSupportType("", msgs), std::nullopt);
    EXPECT_EQ(msgs.shown.size(), 2u);
    EXPECT_EQ(msgs.shown[0].text, "Nem létező támogatás!");

    // The limits differ at zero: a support amount may run from 0 to far, both included, whereas
    // tbar must be above 0 and at most far.
    const Decimal far = m("1000");
    EXPECT_FALSE(checkFar(m("0")));
    EXPECT_TRUE(checkFar(m("0.01")));
    EXPECT_TRUE(checkSupportAmount(m("0"), far));
    EXPECT_TRUE(checkSupportAmount(far, far));
    EXPECT_FALSE(checkSupportAmount(m("1000.01"), far));
    EXPECT_FALSE(checkSupportAmount(m("-1"), far));
    EXPECT_FALSE(checkTbar(m("0"), far));
    EXPECT_TRUE(checkTbar(far, far));
    EXPECT_FALSE(checkTbar(m("1000.01"), far));
}

} // namespace
} // namespace wz::masterdata::test
