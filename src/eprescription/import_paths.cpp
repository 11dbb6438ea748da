/*
 * Puts together the import's folder paths from the run's settings by string work alone, without
 * looking at the disk.
 */
#include "eprescription/import_paths.h"

#include "core/rules/run_state.h"

namespace wz::eprescription {

ImportPaths importPathsFor(std::string_view fokonyvtar, std::string_view aktdata,
                           std::string_view workDir) {
    ImportPaths p;
    p.mainDir = std::string(fokonyvtar);
    p.dataDir = p.mainDir + core::kDirSep + "DATA";
    // Closing separators are dropped; a path of nothing but separators becomes empty.
    p.orgDir = std::string(aktdata);
    while (!p.orgDir.empty() && p.orgDir.back() == core::kDirSep) p.orgDir.pop_back();
    p.workDir = std::string(workDir);
    return p;
}

} // namespace wz::eprescription
