#pragma once
// Index keys of records: how a tag's expression resolves against a table layout, the key of
// a record under a tag, and the signature of the table an index file was made from. Shared
// by the open table and by the maintenance steps that build the index of a new table file.
#include "core/store/dbf/dbf_file.h"
#include "core/store/index/index_builder.h"
#include "core/store/index/index_file.h"

#include <cstdint>
#include <string>
#include <vector>

namespace wz::store {

// A tag with its expression resolved against one layout.
struct ResolvedTag {
    idx::TagDef def;
    std::vector<int> fields; // field indices of the expression, in order
};

// The field indices of a tag expression ("sorszam+cikk"), found case-insensitively; false
// when the layout lacks one of them.
bool tagFields(const DbfHeader& header, const std::string& expr, std::vector<int>& out);

// Tags resolved against the layout, each with the key kind its fields give. A tag naming a
// field the layout lacks: StoreError(Usage) naming the file.
std::vector<ResolvedTag> resolveAgainst(const DbfHeader& header,
                                        const std::vector<idx::TagDef>& tags,
                                        const std::string& file);

// The tags whose fields the layout has; the others are left out.
std::vector<idx::TagDef> tagsWithin(const DbfHeader& header, const std::vector<idx::TagDef>& tags);

// The key kind the fields give: text for a text field and for concatenations.
idx::KeyType keyTypeOf(const DbfHeader& header, const std::vector<int>& fields);

// The key of a record under a tag of this kind over these fields.
std::string recordKey(const RecordCodec& codec, idx::KeyType type, const std::vector<int>& fields,
                      const uint8_t* rec);

// The keys of records 1..count of every tag, read in large blocks, given to the builder
// (whose tags are `tags`, in the same order).
void addEntries(const DbfFile& dbf, uint32_t count, const std::vector<ResolvedTag>& tags,
                idx::IndexBuilder& out);

// Identity of the table layout and of its record count, stored in the index header so a
// table replaced behind the index's back (an update, a copy) is noticed.
idx::TableSignature tableSignature(const DbfHeader& header, uint32_t count);

} // namespace wz::store
