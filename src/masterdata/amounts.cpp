/*
 * Works out net prices and differences on whole hundredths, so no binary fraction enters; an
 * amount that cannot be rescaled to two decimals counts as 0.
 */
#include "masterdata/amounts.h"

#include "core/rules/text.h"

#include <cctype>
#include <cstdlib>

namespace wz::masterdata {
namespace {

int64_t filler(const store::Decimal& d) {
    auto r = d.rescaled(2);
    return r ? r->units() : 0;
}

} // namespace

int vatRate(std::string_view afa) {
    std::string_view t = core::trim(afa);
    int rate = 0;
    for (char c : t) {
        if (!std::isdigit(static_cast<unsigned char>(c))) break;
        rate = rate * 10 + (c - '0');
    }
    return rate;
}

store::Decimal netAmount(const store::Decimal& gross, std::string_view afa) {
    const int64_t g = filler(gross) * 100;
    const int64_t d = 100 + vatRate(afa);
    // Half away from zero, the rounding every other amount of the program uses.
    int64_t q = g / d;
    const int64_t r = g % d;
    // The remainder has the sign of g, hence the absolute value. 1.00 at 27 gives 10000 / 127 =
    // 78, remainder 94; 188 >= 127, so 0.79.
    if (std::llabs(r) * 2 >= d) q += g < 0 ? -1 : 1;
    return store::Decimal(q, 2);
}

store::Decimal minus(const store::Decimal& a, const store::Decimal& b) {
    auto r = (a - b).rescaled(2);
    return r ? *r : store::Decimal(0, 2);
}

} // namespace wz::masterdata
