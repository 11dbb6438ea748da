#pragma once
// The index tags of every table the program knows, defined once: an index file that is
// missing, damaged, stale or foreign is rebuilt from these instead of being trusted.
#include "core/store/index/index_file.h"

#include <string_view>
#include <vector>

namespace wz::store {

struct KnownTags {
    std::vector<idx::TagDef> tags;
    // false: the tags are dropped before the rebuild; true: tags the file has beyond these
    // are kept (the item master keeps whatever else an installation added to it).
    bool keepOthers = false;
};

// Tags of a table by its name without directory and extension, compared without regard to
// case; nullptr for a table the program does not know.
const KnownTags* knownTagsFor(std::string_view tableName);

// Table name as the catalog uses it: "D123456/FORG.DBF" -> "forg".
std::string tableNameOf(std::string_view path);

} // namespace wz::store
