#pragma once
// Where the import finds its tables.
#include "core/store/session.h"

#include <string>
#include <string_view>

namespace wz::eprescription {

struct ImportPaths {
    std::string mainDir; // the installation
    std::string dataDir; // the code tables
    std::string orgDir;  // forg, forgtet, cikkek of the current organisation
    // The template eveny and the work tables evx, tmpforg, tmpforgtet: a folder of this
    // workstation's own, so that imports on two workstations never read each other's rows.
    std::string workDir;
};

// The main directory and the current organisation's directory of a run (DATA below the main),
// with the workstation's own folder for the work tables.
ImportPaths importPathsFor(std::string_view fokonyvtar, std::string_view aktdata,
                           std::string_view workDir);

} // namespace wz::eprescription
