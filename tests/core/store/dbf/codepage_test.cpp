#include "core/store/dbf/codepage.h"

#include <gtest/gtest.h>

namespace wz::store {
namespace {

const std::string kHungarian = "áéíóöőúüű ÁÉÍÓÖŐÚÜŰ";

// The unsigned loop variable keeps bytes from 0x80 up from being sign-extended, so E1 prints as
// "E1 " and fits buf with its terminator.
std::string hex(const std::string& s) {
    std::string out;
    char buf[4];
    for (unsigned char c : s) {
        std::snprintf(buf, sizeof buf, "%02X ", c);
        out += buf;
    }
    return out;
}

TEST(CodePage, HungarianLettersRoundTrip) {
    struct Case {
        uint8_t ldid;
        const char* name;
        std::string bytes; // the stored form of kHungarian
    } cases[] = {
        {0xC8, "cp1250",
         "\xE1\xE9\xED\xF3\xF6\xF5\xFA\xFC\xFB \xC1\xC9\xCD\xD3\xD6\xD5\xDA\xDC\xDB"},
        {0x64, "cp852",
         "\xA0\x82\xA1\xA2\x94\x8B\xA3\x81\xFB \xB5\x90\xD6\xE0\x99\x8A\xE9\x9A\xEB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CodePage& cp = CodePage::forDriverByte(c.ldid);
        EXPECT_EQ(cp.name(), c.name);
        EXPECT_EQ(cp.driverByte(), c.ldid);
        std::string out;
        size_t bad = 99;
        ASSERT_TRUE(cp.encode(kHungarian, out, &bad));
        EXPECT_EQ(hex(out), hex(c.bytes));
        EXPECT_EQ(cp.decode(out), kHungarian);
    }
}

TEST(CodePage, RefusesWhatItCannotHold) {
    struct Case {
        uint8_t ldid;
        std::string text;
        // A byte offset into the UTF-8 text, not a character count: the euro sign takes 3 bytes
        // and " x " another 3, so the CJK letter starts at 6.
        size_t badIndex;
    } cases[] = {
        {0xC8,
         "ab\xD0\x96"
         "c",
         2},                                      // Cyrillic Ж is not in cp1250
        {0xC8, "\xE2\x82\xAC x \xE4\xB8\xAD", 6}, // the euro sign is; the CJK letter is not
        {0x64, "\xE2\x82\xAC", 0},                // cp852 has no euro sign
        {0xC8, "ok\xFF", 2},                      // not UTF-8 at all
        {0x7A, "\xE4\xB8\xAD\xE0\xB8\x81", 3},    // GBK holds the CJK letter, not the Thai one
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(hex(c.text));
        std::string out;
        // 99 matches no expected index, so an encode that fails without setting bad is caught.
        size_t bad = 99;
        EXPECT_FALSE(CodePage::forDriverByte(c.ldid).encode(c.text, out, &bad));
        EXPECT_EQ(bad, c.badIndex);
    }
}

// Every character a single-byte page holds goes back to its byte, by the whole-text encoder
// and by the one that writes into a field, which cuts at the width.
TEST(CodePage, EveryByteEncodesBackToItself) {
    for (uint8_t ldid : {uint8_t(0xC8), uint8_t(0x64)}) {
        const CodePage& cp = CodePage::forDriverByte(ldid);
        SCOPED_TRACE(cp.name());
        for (int b = 0x20; b < 0x100; ++b) {
            const std::string text = cp.decode(std::string(1, char(b)));
            if (text == "\xEF\xBF\xBD") continue; // a byte the page leaves unused
            SCOPED_TRACE(b);
            std::string whole;
            size_t bad = 99;
            ASSERT_TRUE(cp.encode(text + "x", whole, &bad));
            EXPECT_EQ(whole, std::string(1, char(b)) + "x");
            char field[2] = {0, 0};
            EXPECT_EQ(cp.encodeCut(text + "x", field, 1, &bad), std::optional<size_t>(1));
            EXPECT_EQ(field[0], char(b));
            EXPECT_EQ(field[1], 0);
        }
    }
}

TEST(CodePage, UnknownDriverBytesKeepEveryByte) {
    for (uint8_t ldid : {uint8_t(0x00), uint8_t(0x69), uint8_t(0xF0)}) {
        const CodePage& cp = CodePage::forDriverByte(ldid);
        EXPECT_EQ(cp.name(), "iso8859-1");
        std::string all;
        // An int counter is needed, as a uint8_t would wrap before reaching 256.
        for (int b = 0; b < 256; ++b) all += char(b);
        std::string back;
        ASSERT_TRUE(cp.encode(cp.decode(all), back, nullptr));
        EXPECT_EQ(back, all);
    }
}

TEST(CodePage, MultiByteCodePagesGoThroughIcu) {
    const CodePage& gbk = CodePage::forDriverByte(0x7A);
    EXPECT_FALSE(gbk.singleByte());
    std::string stored;
    ASSERT_TRUE(gbk.encode("\xE4\xB8\xAD\xE6\x96\x87 ok", stored, nullptr)); // 中文
    EXPECT_EQ(hex(stored), hex("\xD6\xD0\xCE\xC4 ok"));
    EXPECT_EQ(gbk.decode(stored), "\xE4\xB8\xAD\xE6\x96\x87 ok");
}

TEST(CodePage, FindsPagesByName) {
    // Comparing addresses requires both lookups to return the same object, not an equal copy.
    EXPECT_EQ(CodePage::forName("CP852"), &CodePage::forDriverByte(0x64));
    EXPECT_EQ(CodePage::forName("latin-1"), &CodePage::forDriverByte(0x00));
    EXPECT_EQ(&CodePage::windows1250(), &CodePage::forDriverByte(0xC8));
    EXPECT_EQ(CodePage::forName("no-such-page"), nullptr);
}

} // namespace
} // namespace wz::store
