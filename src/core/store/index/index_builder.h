#pragma once
// A new index file built from a stream of entries: every tag's entries sorted within a
// memory budget (see entry_sorter.h) and bulk-loaded bottom-up into full pages.
#include "core/store/index/entry_sorter.h"
#include "core/store/index/index_file.h"

#include <string>
#include <string_view>
#include <vector>

namespace wz::store::idx {

class IndexBuilder {
public:
    // `path` names the index in errors. Bad tag definitions: StoreError(Usage).
    IndexBuilder(std::string path, std::vector<TagDef> tags, size_t budget = sortBudget());

    // A key longer than an index holds: StoreError(ValueTooWide). Scratch file errors: the
    // store's Io error.
    void add(size_t tag, std::string_view key, uint32_t recno);

    // The file written at outPath (created or truncated) and synced. The builder is spent.
    void write(const std::string& outPath, const TableSignature& sig);
    // Written beside `path`, then renamed over it (the old file first marked replaced, so that
    // its other readers reopen by path). On failure the old file is as it was.
    void build(const TableSignature& sig);

    size_t runsWritten() const { return sorter_.runsWritten(); }

private:
    std::string path_;
    std::vector<TagDef> tags_;
    EntrySorter sorter_;
};

} // namespace wz::store::idx
