#pragma once
// Where the import finds its tables.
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

} // namespace wz::eprescription
