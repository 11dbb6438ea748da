#pragma once
// Secrets at rest in the installation's tables: sealed with libsodium's secretbox under a key
// that the installation does not carry (core/platform/user_key.h), a fresh random nonce for
// every value, so two organisations' passwords share nothing and one known password tells
// nothing of another. The stored text is a marker and base64, fit for a text field.
#include <optional>
#include <string>
#include <string_view>

namespace wz::core {

inline constexpr std::string_view kSealedMarker = "wzs1:";
// The stored length of a sealed value of `clearLength` bytes.
size_t sealedLength(size_t clearLength);

// `key` is any text (a user key); it is hashed to the box's key.
std::string sealSecret(std::string_view clear, std::string_view key);
// The clear value; nullopt when `stored` is not sealed, or not with this key, or was changed.
std::optional<std::string> unsealSecret(std::string_view stored, std::string_view key);
bool isSealedSecret(std::string_view stored);

} // namespace wz::core
