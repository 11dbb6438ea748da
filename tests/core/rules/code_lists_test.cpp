/*
 * Pins down the fixed code tables and the two ways into them: by position and by a code string.
 * Lookups with no match give an empty text instead of failing. jognev also takes a message sink,
 * since one code must tell the user why it is refused.
 */
#include "core/rules/code_lists.h"

#include "core/rules/jognev.h"
#include "support/scripted_messages.h"

#include <gtest/gtest.h>

namespace wz::core {
namespace {

TEST(CodeLists, CountedFromOneAndEmptyOutside) {
    EXPECT_EQ(xtamsz(1), "  0");
    EXPECT_EQ(xtamsz(13), "MFX");
    EXPECT_EQ(xtamsz(0), "");
    // The list has 13 entries, so 14 is the first position past its end.
    EXPECT_EQ(xtamsz(14), "");
    EXPECT_EQ(xafa(1), "TAM");
    EXPECT_EQ(xafa(4), " 25");
    EXPECT_EQ(xafa(5), " 27");
    EXPECT_EQ(xjogcim(1), "Normatív");
    EXPECT_EQ(xjogcim(9), "Hadirokkant");
    EXPECT_EQ(xjogcim2(7), "K+E");
    EXPECT_EQ(xjogcim(10), "");
    EXPECT_EQ(xelszam(3), "4");
    EXPECT_EQ(xafakorText("01"), "Alanyi adómentes");
    EXPECT_EQ(xafakorText("00"), "ÁFA körbe tartozó tevékenység");
    EXPECT_EQ(xafakorText("02"), "");
}

TEST(CodeLists, ThreeCharacterCodesAreRightAligned) {
    // Short codes carry leading blanks, such as "  0"; trimming one would break the common width.
    for (auto code : kXtamsz) EXPECT_EQ(code.size(), 3u) << code;
    for (auto code : kXafa) EXPECT_EQ(code.size(), 3u) << code;
}

TEST(Jognev, OwnNumberingAndFullPriceRefused) {
    struct Case {
        const char* code;
        const char* name;
    };
    // The numbers differ from xjogcim: 9 is Hadirokkant there but Kgy+Eü.emelt here, so the two
    // cannot be swapped.
    const Case cases[] = {{"1", "Normatív"},
                          {"2", "Honvédelmi"},
                          {"3", "Közgyógy"},
                          {"4", "Üzemi baleset"},
                          {"5", "Eü.kiemelt"},
                          {"6", "Eü.emelt"},
                          {"8", "Kgy+Eü.kiemelt"},
                          {"9", "Kgy+Eü.emelt"},
                          {"0", ""},
                          {"", ""},
                          {"A", ""},
                          {"12", ""}};
    for (const Case& c : cases) {
        // A fresh recorder per case ties a stray message to its own code.
        wz::test::ScriptedMessages msgs;
        EXPECT_EQ(jognev(c.code, msgs), c.name) << c.code;
        EXPECT_TRUE(msgs.shown.empty()) << c.code;
    }
    wz::test::ScriptedMessages msgs;
    EXPECT_EQ(jognev("7", msgs), "");
    ASSERT_EQ(msgs.shown.size(), 1u);
    EXPECT_EQ(
        msgs.shown[0],
        (wz::test::ShownMessage{"error", "Teljes áras vényrögzítést nem támogat a rendszer!", ""}));
}

} // namespace
} // namespace wz::core
