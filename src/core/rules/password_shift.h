#pragma once
// The e-report password at rest: letters, digits and signs shifted by a key stream from a key
// that the installation does not carry, so the stored text is not the password, has its
// length and reads back.
#include <string>
#include <string_view>

namespace wz::core {

std::string protectPassword(std::string_view clear, std::string_view key);
std::string unprotectPassword(std::string_view stored, std::string_view key);

} // namespace wz::core
