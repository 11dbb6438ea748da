/*
 * Exercises the signing of program files and the choice of the key they are checked with, using
 * real key files in a temporary directory. Keys are made in pairs, the secret one signs a program
 * into a separate signature file, and the public one checks program and signature together with
 * the name the program was served under. The first test makes one good signature and sets altered
 * programs, signatures, keys and names against it. The others cover the key files themselves and
 * the key taken from wzelbor.ini in place of the built-in one. Each test has its own directory, so
 * none depends on another.
 */
#include "service/signature_check.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace wz::service {
namespace {

// The signature vouches for the name and the version with the content: an older program
// served under a newer name, another key, another content or the bare signature of an earlier
// release does not pass.
TEST(SignatureCheck, OnlyThisContentAsThisNameAndVersionByThisKeyIsGood) {
    test::TempDir t;
    ASSERT_TRUE(makeKeyPair(t / "a.secret", t / "a.public"));
    ASSERT_TRUE(makeKeyPair(t / "b.secret", t / "b.public"));
    const auto secret = readSecretKey(t / "a.secret");
    ASSERT_TRUE(secret);
    // Reads the key as one word, which drops the line end. The parsed result is used unchecked, so
    // the named file must hold a well-formed key.
    auto publicOf = [&](const char* name) {
        std::ifstream in(t / name);
        std::string hex;
        in >> hex;
        return *parsePublicKey(hex);
    };
    // The distinctive bytes come after 200000 equal ones, so a check that read only the start of
    // the file would miss the changes made below.
    const auto program = t.write("wzelbor_240007.exe", std::string(200000, 'x') + "end");
    ASSERT_TRUE(signFile(program, *secret, t / "wzelbor_240007.exe.sig"));
    const SignedUpdate good = verifySignature(program, t / "wzelbor_240007.exe.sig",
                                              publicOf("a.public"), "wzelbor_240007.exe");
    EXPECT_EQ(good.result, SignatureResult::Good);
    // The version is the last four characters before the extension: wzelbor_240007.exe gives 0007.
    EXPECT_EQ(good.version, "0007");
    EXPECT_EQ(good.file, "wzelbor_240007.exe");

    // The first variant keeps the length of 200003 bytes and differs in the last one only. The
    // second keeps all of them and adds a space, so a check that stopped at the signed length
    // would let it pass.
    const auto changed = t.write("other.exe", std::string(200000, 'x') + "enD");
    const auto longer = t.write("longer.exe", std::string(200000, 'x') + "end ");
    t.write("garbage.sig", "not a signature");
    t.write("bare.sig", std::string(128, 'a') + "\n"); // an earlier release's form
    const struct {
        const char* name;
        std::filesystem::path file, signature;
        const char* key;
        std::string served;
        SignatureResult result;
    } cases[] = {
        {"another key", program, t / "wzelbor_240007.exe.sig", "b.public", "",
         SignatureResult::Bad},
        {"no signature", program, t / "none.sig", "a.public", "", SignatureResult::Missing},
        {"other content", changed, t / "wzelbor_240007.exe.sig", "a.public", "",
         SignatureResult::Bad},
        {"content grown", longer, t / "wzelbor_240007.exe.sig", "a.public", "",
         SignatureResult::Bad},
        {"older served as newer", program, t / "wzelbor_240007.exe.sig", "a.public",
         "wzelbor_24ZZZZ.exe", SignatureResult::Bad},
        {"served under another name", program, t / "wzelbor_240007.exe.sig", "a.public",
         "wzelbor_240007.exe.bak", SignatureResult::Bad},
        {"garbage", program, t / "garbage.sig", "a.public", "", SignatureResult::Bad},
        {"bare signature", program, t / "bare.sig", "a.public", "", SignatureResult::Bad},
        {"the name in another case", program, t / "wzelbor_240007.exe.sig", "a.public",
         "WZELBOR_240007.EXE", SignatureResult::Good},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(verifySignature(c.file, c.signature, publicOf(c.key), c.served).result, c.result);
    }
    // A signed line changed by hand breaks the signature.
    std::ifstream in(t / "wzelbor_240007.exe.sig", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    // The new text is also 11 characters long, so the layout of the signature file stays the same
    // and only the stated version differs.
    text.replace(text.find("verzio=0007"), 11, "verzio=9999");
    t.write("edited.sig", text);
    EXPECT_EQ(verifySignature(program, t / "edited.sig", publicOf("a.public")).result,
              SignatureResult::Bad);
}

TEST(SignatureCheck, KeyFilesAreNeverOverwrittenAndTheSecretIsTheOwnersOnly) {
    test::TempDir t;
    ASSERT_TRUE(makeKeyPair(t / "k.secret", t / "k.public"));
    // The second public name is unused, so the refusal comes from the existing secret file.
    // Overwriting it would lose the key for good.
    EXPECT_FALSE(makeKeyPair(t / "k.secret", t / "k2.public"));
    const auto perms = std::filesystem::status(t / "k.secret").permissions();
    // The mask keeps the read, write and execute bits of group and others. All six must be off.
    EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);
    EXPECT_FALSE(parsePublicKey("abc"));
}

TEST(SignatureCheck, SettingReplacesTheBuiltInKeyOnlyWithAWellFormedOne) {
    test::TempDir t;
    // 64 hex digits make 32 bytes, the length a public key needs. Only the form counts here, since
    // nothing is verified with it.
    const std::string hex(64, 'a');
    t.write("wzelbor.ini", "frisskulcs=" + hex + "\r\n");
    EXPECT_EQ(updatePublicKey(t.path()), *parsePublicKey(hex));
    t.write("wzelbor.ini", "frisskulcs=xyz\r\n");
    // A malformed setting counts as no setting: the built-in key is used, not an empty or partial
    // one.
    EXPECT_EQ(updatePublicKey(t.path()), builtInUpdateKey());
}

} // namespace
} // namespace wz::service
