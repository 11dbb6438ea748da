// Fuzz target for the statement language's parser: any text must either read as a statement
// or be refused with a syntax error, never crash or recurse without bound; a condition that
// reads is never deeper than the parser allows.
#include "core/statements/parser.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace wz::statements;

namespace {

int depthOf(const Condition* c) {
    if (!c) return 0;
    int a = depthOf(c->a.get()), b = depthOf(c->b.get());
    return 1 + (a > b ? a : b);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        Statement st = parse(text);
        if (depthOf(st.condition.get()) > kMaxConditionDepth) std::abort();
        for (const auto& a : st.assignments)
            if (a.field.empty()) std::abort();
    } catch (const SyntaxError&) {
    }
    return 0;
}
