#pragma once
// Where a domain rule's warning goes: the one kind of message the domain gives. The program's
// message interface is one (core::Messages); the domain itself opens nothing.
#include <string_view>

namespace wz::domain {

class Warnings {
public:
    virtual ~Warnings() = default;
    // Exclamation icon, OK; an empty title means the box has none.
    virtual void warning(std::string_view text, std::string_view title) = 0;
};

} // namespace wz::domain
