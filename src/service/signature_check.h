#pragma once
// Detached Ed25519 signatures of program files (libsodium, the pre-hashed form so a large file
// is read in pieces). A signature file holds the 64-byte signature as 128 hex digits.
#include <array>
#include <filesystem>
#include <optional>
#include <string>

namespace wz::service {

using PublicKey = std::array<unsigned char, 32>;
using SecretKey = std::array<unsigned char, 64>;

enum class SignatureResult { Good, Missing, Bad };

// The key program updates are checked against: the one built into the program, unless the
// setting "frisskulcs" of "wzelbor.ini" names another (64 hex digits) for a test server.
PublicKey updatePublicKey(const std::filesystem::path& mainDir);
PublicKey builtInUpdateKey();

SignatureResult verifySignature(const std::filesystem::path& file,
                                const std::filesystem::path& signatureFile, const PublicKey& key);

// Key files as 64 and 128 hex digits; nullopt when unreadable or malformed.
std::optional<PublicKey> parsePublicKey(const std::string& hex);
std::optional<SecretKey> readSecretKey(const std::filesystem::path& keyFile);
// A new pair; the secret file is readable by its owner only. False when a file cannot be
// written or already exists.
bool makeKeyPair(const std::filesystem::path& secretFile, const std::filesystem::path& publicFile);
// Writes the signature of `file` into `signatureFile`; false when either cannot be used.
bool signFile(const std::filesystem::path& file, const SecretKey& key,
              const std::filesystem::path& signatureFile);

} // namespace wz::service
