#pragma once
// The reindex: the index tags of the organisation's and the shared tables rebuilt, all of
// them or the named few, each table opened exclusively. The menu's reindex and the year-end
// close run it over every table; opened by name from the service console it takes "forg,".
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace wz::core {

inline constexpr std::string_view kAskReindex = "Indulhat az indexelés ?";
inline constexpr std::string_view kReindexDone = "Állományok indexelése elkészült !";

struct ReindexDirs {
    std::filesystem::path organisation; // the current organisation directory
    std::filesystem::path data;         // DATA
    bool vanbno = false;                // the diagnosis master is in use
};

// One row of the progress list, given before its tag is built.
struct ReindexRow {
    std::string table; // up to 8 characters
    std::string tag;
    uint32_t records = 0;
};

// `tables`: names each followed by a comma ("forg,cikkek,"), empty for every table. A name is
// matched whole, so "xtbforg," does not name forg. Returns the number of tables rebuilt.
// Another workstation holding a table throws the store's InUse error. `except`, in the same
// form, leaves out tables whose indexes were just written.
int runReindex(const ReindexDirs& dirs, std::string_view tables,
               const std::function<void(const ReindexRow&)>& progress = {},
               std::string_view except = {});

} // namespace wz::core
