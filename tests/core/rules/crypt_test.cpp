/*
 * Checks a one-to-one character substitution and its inverse. crypt normalises a few characters as
 * well as substituting, while decrypt undoes the substitution alone. A round trip therefore gives
 * back the normalised text, which equals the input unless there was something to normalise.
 */
#include "core/rules/crypt.h"

#include <gtest/gtest.h>

#include <set>

namespace wz::core {
namespace {

// Having 62 different images, all inside the same set, means no two characters collide, and
// decrypt depends on that.
TEST(Crypt, SubstitutionIsAPermutationOfTheSixtyTwo) {
    std::set<char> images;
    for (char c : kCryptPlain) {
        const std::string img = crypt(std::string(1, c));
        ASSERT_EQ(img.size(), 1u);
        EXPECT_NE(kCryptPlain.find(img[0]), std::string_view::npos) << c;
        images.insert(img[0]);
        EXPECT_EQ(decrypt(img), std::string(1, c));
    }
    EXPECT_EQ(images.size(), 62u);
    EXPECT_EQ(decrypt(crypt(kCryptPlain)), kCryptPlain);
    EXPECT_NE(crypt(kCryptPlain), kCryptPlain);
}

TEST(Crypt, OtherCharactersAreUntouched) {
    const std::string others = " -.,;:/\\*+?!\"'()[]{}<>=_#@&%$\t\n\r\x1A"
                               "éöüőűÁÉŐŰ";
    EXPECT_EQ(crypt(others), others);
    EXPECT_EQ(decrypt(others), others);
    const std::string mixed = "D-12 Ő/ab";
    const std::string c = crypt(mixed);
    EXPECT_EQ(c.size(), mixed.size());
    EXPECT_EQ(c.substr(1, 1), "-");
    // These are byte positions: the blank is at 4, Ő takes 5 and 6, and the slash is at 7.
    EXPECT_EQ(c.substr(4, 4), " Ő/");
    EXPECT_EQ(decrypt(c), mixed);
}

TEST(Crypt, SettlingCodeRoundTrip) {
    // Leading zeros and repeated digits must survive, as the code is handled as text.
    for (const char* code : {"123456", "000000", "999999", "020017"}) {
        const std::string stored = crypt(code);
        EXPECT_EQ(stored.size(), 6u);
        EXPECT_EQ(decrypt(stored), code);
    }
}

TEST(Crypt, NormalisesBeforeSubstituting) {
    struct Case {
        const char* in;
        const char* normalised;
    };
    const Case cases[] = {
        {"Ć", "Á"},
        {"xĆy", "xÁy"},
        {"ab\xC5\xB9\ncd", "abcd"}, // Ź + LF
        {"ab\xC5\xA4\ncd", "abcd"}, // Ť + LF
        {"abŹcd", "abŹcd"},         // without the line feed it stays
        {"abŤ\rcd", "abŤ\rcd"},
        {"a\nŹ", "a\nŹ"},
        {"Ź\nŤ\nĆ", "Á"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        // Decrypting removes the substitution, so what remains shows the normalising: Ź and Ť
        // vanish together with a line feed right after them, and Ć becomes Á.
        EXPECT_EQ(decrypt(crypt(c.in)), c.normalised);
    }
    // decrypt itself never normalises.
    EXPECT_EQ(decrypt("Ć"), "Ć");
}

} // namespace
} // namespace wz::core
