#pragma once
// A password kept in a table field (the e-report password of `ceg`): sealed under the user's
// key, or in the shifted form of an earlier version, which is read once and then sealed. The
// organisation settings and the e-report hand-off open it the same way.
#include "core/platform/user_key.h"

#include <optional>
#include <string>
#include <string_view>

namespace wz::core {

struct StoredPassword {
    std::string clear;
    bool earlierForm = false; // the shifted form: the caller stores it sealed
};

// The clear password; nullopt when nothing is stored, or it does not open with `key` (sealed
// by another user, or a shifted value this user's key did not write).
std::optional<StoredPassword> openStoredPassword(std::string_view stored, std::string_view key,
                                                 const UserKey& userKey);

} // namespace wz::core
