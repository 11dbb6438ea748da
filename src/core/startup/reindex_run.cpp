#include "core/startup/reindex_run.h"

#include "core/platform/files.h"
#include "core/store/session.h"
#include "core/store/tag_catalog.h"
#include "core/store/tag_keys.h"

#include <cctype>

namespace wz::core {

namespace fs = std::filesystem;

namespace {

enum class Where { Organisation, Data };

struct Work {
    const char* table;
    Where where;
    bool optional; // skipped when its file is missing
};

// The order of the work.
constexpr Work kWork[] = {
    {"cikkek", Where::Organisation, false},
    {"forg", Where::Organisation, false},
    {"forghely", Where::Organisation, false},
    {"forgtet", Where::Organisation, false},
    {"xtbforg", Where::Data, true},
    {"xtbforg", Where::Organisation, true},
    {"oep", Where::Data, false},
    {"micikkek", Where::Data, false},
    {"bnotorzs", Where::Data, false},
};

bool named(std::string_view list, std::string_view table) {
    if (list.empty()) return true;
    size_t start = 0;
    while (start < list.size()) {
        size_t comma = list.find(',', start);
        if (comma == std::string_view::npos) break; // a name must be followed by its comma
        std::string_view name = list.substr(start, comma - start);
        while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
        while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
        if (name.size() == table.size()) {
            bool same = true;
            for (size_t i = 0; i < name.size(); ++i)
                same = same && std::tolower(static_cast<unsigned char>(name[i])) == table[i];
            if (same) return true;
        }
        start = comma + 1;
    }
    return false;
}

} // namespace

int runReindex(const ReindexDirs& dirs, std::string_view tables,
               const std::function<void(const ReindexRow&)>& progress, std::string_view except) {
    int rebuilt = 0;
    for (const Work& w : kWork) {
        if (!named(tables, w.table)) continue;
        if (!except.empty() && named(except, w.table)) continue;
        if (std::string_view(w.table) == "bnotorzs" && !dirs.vanbno) continue;
        const fs::path dir = w.where == Where::Data ? dirs.data : dirs.organisation;
        const auto file = core::findEntry(dir, std::string(w.table) + ".dbf");
        if (!file || !core::fileExists(*file)) {
            if (w.optional) continue;
        }
        store::Session s;
        store::OpenOptions o;
        o.exclusive = true;
        o.repairIndex = false; // built once below, not once at opening and again
        store::Table& t = s.open(file ? file->string() : (dir / w.table).string(), o);
        const store::KnownTags* known = store::knownTagsFor(w.table);
        // The file check leaves its own layout under the name xtbforg: without the field the
        // tag is over, it is not the prescription-identifier table and is left alone.
        std::vector<store::idx::TagDef> tags = store::tagsWithin(t.header(), known->tags);
        if (tags.size() != known->tags.size()) continue;
        uint32_t count = t.recordCount();
        for (const auto& tag : tags)
            if (progress) progress({t.name().substr(0, 8), tag.name, count});
        t.reindex();
        ++rebuilt;
    }
    return rebuilt;
}

} // namespace wz::core
