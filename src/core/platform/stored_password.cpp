/*
 * Opens a stored password in either of its two forms, chosen by the sealed marker.
 */
#include "core/platform/stored_password.h"

#include "core/platform/sealed_secret.h"
#include "core/rules/password_shift.h"
#include "core/rules/text.h"

namespace wz::core {

std::optional<StoredPassword> openStoredPassword(std::string_view stored, std::string_view key,
                                                 const UserKey& userKey) {
    const std::string value(trimRight(stored));
    if (value.empty() || key.empty()) return std::nullopt;
    if (isSealedSecret(value)) {
        auto clear = unsealSecret(value, key);
        if (!clear) return std::nullopt;
        return StoredPassword{std::move(*clear), false};
    }
    // A shifted value has no marker, so the fingerprint kept beside the user's key decides whether
    // it is opened at all.
    if (!userKey.wrote(value)) return std::nullopt;
    return StoredPassword{unprotectPassword(value, key), true};
}

} // namespace wz::core
