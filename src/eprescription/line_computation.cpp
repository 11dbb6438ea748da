#include "eprescription/line_computation.h"

#include "core/rules/text.h"

#include <algorithm>

namespace wz::eprescription {

int64_t mulHundredths(int64_t a, int64_t b) {
    const __int128 p = static_cast<__int128>(a) * b;
    const __int128 q = p >= 0 ? (p + 50) / 100 : (p - 50) / 100;
    return static_cast<int64_t>(q);
}

LineValues computeLine(const MasterItem& m, int jog, store::Date bdat, std::string_view cikk,
                       int64_t menny) {
    LineValues v;
    v.far = m.far;
    v.tbar = m.tbar;
    v.tbft = m.tbft;
    v.kvaft = 0;
    v.etbft = m.tbft;
    v.etbar = m.tbar;
    const bool capLine = core::sameText(cikk, kCapCorrectionItem);
    // Full support of a price: the title adds what the base support lacks.
    auto fullSupport = [&v](int64_t price) {
        v.kvaft = price - v.tbft;
        v.tbft = price;
    };
    auto none = [&v] {
        v.kvaft = 0;
        v.tbft = 0;
    };
    switch (jog) {
    case 2:
        if (m.rhon)
            fullSupport(v.far);
        else
            none();
        break;
    case 3:
        if (!m.rkgy)
            none();
        else if (bdat < store::Date(2006, 7, 1))
            fullSupport(v.far);
        else
            fullSupport(v.tbar);
        break;
    case 4:
        v.tbft = m.ruba ? std::min(v.far, v.tbar) : 0;
        break;
    case 5:
        if (!capLine) v.tbft = m.r100 ? m.r100ft : 0;
        break;
    case 6:
        if (!capLine) v.tbft = m.r90 ? m.r90ft : 0;
        break;
    case 7:
        if (m.rkgy && m.r90) {
            v.kvaft = v.tbar - m.r90ft;
            v.tbft = v.tbar;
            v.etbft = m.r90ft;
        } else {
            none();
        }
        break;
    case 8:
        if (m.rkgy && m.r100) {
            v.kvaft = v.tbar - m.r100ft;
            v.tbft = v.tbar;
            v.etbft = m.r100ft;
        } else {
            none();
        }
        break;
    case 9:
        fullSupport(v.far);
        break;
    default: // 1 without a permit: the base support stands
        break;
    }
    v.ertek = mulHundredths(menny, v.far);
    v.tbtam = mulHundredths(menny, v.tbft);
    v.terit = v.ertek - v.tbtam;
    return v;
}

} // namespace wz::eprescription
