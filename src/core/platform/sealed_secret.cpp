/*
 * Turns a secret into one line of printable text and back. Sealing hashes the caller's key text to
 * a box key, encrypts under a random nonce and stores the marker, then base64 of nonce, tag and
 * ciphertext. Unsealing takes the same layout apart and gives nullopt at the first step that does
 * not fit. Both directions share the base64 variant, the layout and the key hash, so changing one
 * of them leaves values already stored unreadable.
 */
#include "core/platform/sealed_secret.h"

#include "core/store/store_error.h"

#include <sodium.h>

#include <array>

namespace wz::core {

namespace {

constexpr int kVariant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;

std::array<unsigned char, crypto_secretbox_KEYBYTES> boxKey(std::string_view key) {
    // A repeated call returns 1, not an error, so each call may pass through here.
    if (sodium_init() < 0)
        throw store::StoreError(store::ErrorCode::Io, "", "a titkosító könyvtár nem indul");
    std::array<unsigned char, crypto_secretbox_KEYBYTES> k{};
    crypto_generichash(k.data(), k.size(), reinterpret_cast<const unsigned char*>(key.data()),
                       key.size(), nullptr, 0);
    return k;
}

} // namespace

size_t sealedLength(size_t clearLength) {
    // For 10 clear bytes: 24 + 16 + 10 = 50 bytes, 67 base64 characters, 72 with the marker. The
    // macro counts a terminating zero, hence the - 1.
    const size_t bytes = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + clearLength;
    return kSealedMarker.size() + sodium_base64_ENCODED_LEN(bytes, kVariant) - 1;
}

bool isSealedSecret(std::string_view stored) {
    return stored.starts_with(kSealedMarker);
}

std::string sealSecret(std::string_view clear, std::string_view key) {
    auto k = boxKey(key);
    std::string box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + clear.size(), '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(box.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(clear.data()), clear.size(), nonce,
                          k.data());
    sodium_memzero(k.data(), k.size());
    std::string text(sodium_base64_ENCODED_LEN(box.size(), kVariant), '\0');
    sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(box.data()),
                      box.size(), kVariant);
    text.pop_back(); // the terminating zero
    return std::string(kSealedMarker) + text;
}

std::optional<std::string> unsealSecret(std::string_view stored, std::string_view key) {
    if (!isSealedSecret(stored)) return std::nullopt;
    std::string_view text = stored.substr(kSealedMarker.size());
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1); // a text field's padding
    // Decoded bytes never outnumber their base64 characters, so this size is enough; len tells how
    // many count.
    std::string box(text.size(), '\0');
    size_t len = 0;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(box.data()), box.size(), text.data(),
                          text.size(), nullptr, &len, nullptr, kVariant) != 0 ||
        len < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
        return std::nullopt;
    auto k = boxKey(key);
    const auto* nonce = reinterpret_cast<const unsigned char*>(box.data());
    // Cannot wrap below zero, because shorter boxes were turned away above.
    std::string clear(len - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
    const bool opened =
        crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(clear.data()),
                                   nonce + crypto_secretbox_NONCEBYTES,
                                   len - crypto_secretbox_NONCEBYTES, nonce, k.data()) == 0;
    sodium_memzero(k.data(), k.size());
    if (!opened) return std::nullopt;
    return clear;
}

} // namespace wz::core
