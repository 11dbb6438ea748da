#pragma once
// Reads one statement of the service language. Keywords, field and table names take any
// letter case; texts stand in single or double quotes, dates in braces ({2025.01.15}, {} for
// the empty date), logicals as .T. / .F.
#include "core/error/error.h"
#include "core/statements/statement.h"

#include <string>
#include <string_view>

namespace wz::statements {

// A statement that does not read: the message (in Hungarian) says what was expected where.
class SyntaxError : public core::Error {
public:
    explicit SyntaxError(const std::string& message) : core::Error({}, message) {}
};

// How deep parentheses, NOT, AND and OR may nest in one condition: far beyond any real one,
// and well within the stack of the recursion that reads, checks and evaluates it.
inline constexpr int kMaxConditionDepth = 200;

Statement parse(std::string_view text);

} // namespace wz::statements
