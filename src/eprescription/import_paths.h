#pragma once
// Where the import finds its tables, and the amount helpers its steps share.
#include "core/store/session.h"

#include <string>
#include <string_view>

namespace wz::eprescription {

struct ImportPaths {
    std::string mainDir; // evx, tmpforg, tmpforgtet
    std::string dataDir; // the template eveny
    std::string orgDir;  // forg, forgtet, cikkek of the current organisation
};

// The main directory and the current organisation's directory of a run (DATA below the main).
ImportPaths importPathsFor(std::string_view fokonyvtar, std::string_view aktdata);

// An item master amount as whole fillér.
int64_t hundredths(const store::Decimal& d);
inline store::Decimal money(int64_t hundredths) {
    return store::Decimal(hundredths, 2);
}

} // namespace wz::eprescription
