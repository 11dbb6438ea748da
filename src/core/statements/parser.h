#pragma once
// Reads one statement of the service language. Keywords, field and table names take any
// letter case; texts stand in single or double quotes, dates in braces ({2025.01.15}, {} for
// the empty date), logicals as .T. / .F.
#include "core/statements/statement.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace wz::statements {

// A statement that does not read: the message (in Hungarian) says what was expected where.
class SyntaxError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How deep parentheses, NOT, AND and OR may nest in one condition: far beyond any real one,
// and well within the stack of the recursion that reads, checks and evaluates it.
inline constexpr int kMaxConditionDepth = 200;

Statement parse(std::string_view text);

} // namespace wz::statements
