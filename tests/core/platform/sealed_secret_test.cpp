// Secrets sealed at rest: they open with their key only, never twice alike, and one known
// secret gives away nothing of another sealed under the same key.
#include "core/platform/sealed_secret.h"

#include "core/schema/schema.h"

#include <gtest/gtest.h>

namespace wz::core {
namespace {

TEST(SealedSecret, OpensWithItsKeyOnlyAndNotWhenChanged) {
    const std::string a = sealSecret("Titok 123", "kulcs-A");
    EXPECT_TRUE(isSealedSecret(a));
    EXPECT_EQ(a.find("Titok"), std::string::npos);
    EXPECT_EQ(unsealSecret(a, "kulcs-A"), "Titok 123");
    EXPECT_EQ(unsealSecret(a + "   ", "kulcs-A"), "Titok 123"); // a text field's padding
    EXPECT_EQ(unsealSecret(a, "kulcs-B"), std::nullopt);
    std::string changed = a;
    changed[changed.size() - 3] = changed[changed.size() - 3] == 'A' ? 'B' : 'A';
    EXPECT_EQ(unsealSecret(changed, "kulcs-A"), std::nullopt);
    EXPECT_EQ(unsealSecret("Titok 123", "kulcs-A"), std::nullopt); // not sealed at all
    EXPECT_EQ(unsealSecret(std::string(kSealedMarker) + "!!", "kulcs-A"), std::nullopt);
    EXPECT_EQ(unsealSecret(sealSecret("", "k"), "k"), "");
}

// The attack that broke the shifted form: with one organisation's password known, its stored
// text gives the key stream, and the same stream opened every other organisation's password.
TEST(SealedSecret, AKnownPasswordRevealsNoOther) {
    const std::string known = "Ismert99";
    const std::string secret = "Titkos12";
    const std::string storedKnown = sealSecret(known, "kulcs");
    const std::string storedSecret = sealSecret(secret, "kulcs");
    EXPECT_NE(sealSecret(known, "kulcs"), storedKnown); // a fresh nonce every time
    // The script: the shift of each position read off the known pair, taken off the other.
    std::string recovered;
    for (size_t i = 0; i < secret.size(); ++i) {
        const size_t at = kSealedMarker.size() + i;
        const int shift = (storedKnown[at] - known[i] + 94 * 2) % 94;
        recovered += char(0x21 + ((storedSecret[at] - 0x21 - shift) % 94 + 94) % 94);
    }
    EXPECT_NE(recovered, secret);
}

TEST(SealedSecret, APasswordOfTheFieldsWidthFitsTheOrganisationRecord) {
    EXPECT_EQ(sealSecret(std::string(20, 'x'), "k").size(), sealedLength(20));
    EXPECT_LE(sealedLength(20), size_t(fieldLength("ceg", "ejelpass")));
}

} // namespace
} // namespace wz::core
