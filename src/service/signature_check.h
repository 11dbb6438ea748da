#pragma once
// Signed manifests of program files (libsodium's Ed25519): the signature file holds the file's
// name, its version, its size and its SHA-512, then the signature of those lines, so the
// signature vouches for the version and the name as well as the content. An older version
// served under a newer name does not pass.
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace wz::service {

using PublicKey = std::array<unsigned char, 32>;
using SecretKey = std::array<unsigned char, 64>;

enum class SignatureResult { Good, Missing, Bad };

// The key program updates are checked against: the one built into the program, unless the
// setting "frisskulcs" of "wzelbor.ini" names another (64 hex digits) for a test server.
PublicKey updatePublicKey(const std::filesystem::path& mainDir);
PublicKey builtInUpdateKey();

struct SignedUpdate {
    SignatureResult result = SignatureResult::Bad;
    std::string file;    // the name signed, e.g. "wzelbor_240010.exe"
    std::string version; // the version signed, e.g. "0010"
};

// Good when the manifest is signed by `key` and describes `file`'s content; with `servedName`
// also only when the name and the version signed are that name and its version.
SignedUpdate verifySignature(const std::filesystem::path& file,
                             const std::filesystem::path& signatureFile, const PublicKey& key,
                             std::string_view servedName = {});

// Key files as 64 and 128 hex digits; nullopt when unreadable or malformed.
std::optional<PublicKey> parsePublicKey(const std::string& hex);
std::optional<SecretKey> readSecretKey(const std::filesystem::path& keyFile);
// A new pair; the secret file is readable by its owner only. False when a file cannot be
// written or already exists.
bool makeKeyPair(const std::filesystem::path& secretFile, const std::filesystem::path& publicFile);
// Writes the signed manifest of `file` into `signatureFile`, its name and version taken from the
// file's name (the version of "wzelbor_24????.exe", none for other files); false when a file
// cannot be used.
bool signFile(const std::filesystem::path& file, const SecretKey& key,
              const std::filesystem::path& signatureFile);

} // namespace wz::service
