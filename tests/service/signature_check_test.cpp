/*
 * Exercises key pairs, detached signature files and the choice of the update key on real files in
 * a temporary directory. A verification joins three things: a program, a signature file and a
 * public key. The first test signs one program once, then changes one of the three at a time and
 * expects Good, Bad or Missing. Public keys are read back from disk as hexadecimal text, so
 * writing and parsing them are covered on the way.
 */
#include "service/signature_check.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace wz::service {
namespace {

TEST(SignatureCheck, OnlyTheSignatureOfThisFileByThisKeyIsGood) {
    test::TempDir t;
    ASSERT_TRUE(makeKeyPair(t / "a.secret", t / "a.public"));
    ASSERT_TRUE(makeKeyPair(t / "b.secret", t / "b.public"));
    const auto secret = readSecretKey(t / "a.secret");
    ASSERT_TRUE(secret);
    auto publicOf = [&](const char* name) {
        std::ifstream in(t / name);
        std::string hex;
        in >> hex;
        return *parsePublicKey(hex);
    };
    // The filler puts the one changed letter, "end" against "enD" below, behind 200000 equal
    // bytes, so a digest of just the beginning would accept the changed file.
    const auto program = t.write("prog.exe", std::string(200000, 'x') + "end");
    ASSERT_TRUE(signFile(program, *secret, t / "prog.exe.sig"));
    EXPECT_EQ(verifySignature(program, t / "prog.exe.sig", publicOf("a.public")),
              SignatureResult::Good);
    EXPECT_EQ(verifySignature(program, t / "prog.exe.sig", publicOf("b.public")),
              SignatureResult::Bad);
    EXPECT_EQ(verifySignature(program, t / "none.sig", publicOf("a.public")),
              SignatureResult::Missing);
    const auto changed = t.write("other.exe", std::string(200000, 'x') + "enD");
    EXPECT_EQ(verifySignature(changed, t / "prog.exe.sig", publicOf("a.public")),
              SignatureResult::Bad);
    t.write("garbage.sig", "not a signature");
    EXPECT_EQ(verifySignature(program, t / "garbage.sig", publicOf("a.public")),
              SignatureResult::Bad);
}

TEST(SignatureCheck, KeyFilesAreNeverOverwrittenAndTheSecretIsTheOwnersOnly) {
    test::TempDir t;
    ASSERT_TRUE(makeKeyPair(t / "k.secret", t / "k.public"));
    // Only the secret file exists here; that alone must stop the pair.
    EXPECT_FALSE(makeKeyPair(t / "k.secret", t / "k2.public"));
    const auto perms = std::filesystem::status(t / "k.secret").permissions();
    EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);
    EXPECT_FALSE(parsePublicKey("abc"));
}

TEST(SignatureCheck, SettingReplacesTheBuiltInKeyOnlyWithAWellFormedOne) {
    test::TempDir t;
    const std::string hex(64, 'a');
    t.write("wzelbor.ini", "frisskulcs=" + hex + "\r\n");
    EXPECT_EQ(updatePublicKey(t.path()), *parsePublicKey(hex));
    // This overwrites the setting just accepted, so the earlier key must not linger between calls.
    t.write("wzelbor.ini", "frisskulcs=xyz\r\n");
    EXPECT_EQ(updatePublicKey(t.path()), builtInUpdateKey());
}

} // namespace
} // namespace wz::service
