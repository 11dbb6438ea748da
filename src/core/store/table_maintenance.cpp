// Pack, zap and structure changes of a table held exclusively, atomic with its index.
//
// The new table file and its new index file are written completely under temporary names
// beside the old ones and synced; then one commit of the journal renames both over the old
// pair. A process killed before the commit point leaves the old pair untouched (and the
// temporary files, which the next exclusive open removes); one killed after it leaves a
// journal that the next open replays, finishing both renames. So the table always has its
// records, all before or all after, and the tags that fit them. Keeping only the tag
// definitions somewhere a rebuild finds them would still leave a packed table beside a stale
// index until the rebuild ran, and a second place to keep in step; the swap leaves neither.
#include "core/store/io/journal.h"
#include "core/store/io/temp_files.h"
#include "core/store/session.h"
#include "core/store/table.h"
#include "core/store/tag_keys.h"

#include <filesystem>

namespace wz::store {
namespace {

std::string directoryOf(const std::string& path) {
    std::string dir = std::filesystem::path(path).parent_path().string();
    return dir.empty() ? std::string(".") : dir;
}

void removeQuietly(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
}

} // namespace

void Table::requireMaintenance(const char* what) const {
    if (!exclusive_)
        throw StoreError(ErrorCode::InUse, path_,
                         std::string(what) + " needs the table opened for exclusive use");
    if (hasChanges() || session_.inTransaction())
        throw StoreError(ErrorCode::Transaction, path_,
                         std::string(what) + " is not allowed inside a transaction");
    if (readOnly_) throw StoreError(ErrorCode::Io, path_, "the table is read-only");
}

void Table::rewrite(Rewrite kind, const std::vector<FieldSpec>& fields, PackTags which) {
    const std::string dir = directoryOf(path_);
    // A writer that died after its commit point before this table was opened exclusively may
    // have left a journal over it: replayed now, before the old file is read, it can never be
    // replayed over the new one.
    recoverDirectory(dir);
    std::vector<idx::TagDef> tags = which == PackTags::Reindexed ? reindexTags() : tagDefs();
    if (tags.empty()) tags = catalogTags();
    if (tags.empty()) tags = tagsWithin(header(), idx::IndexFile::tagDefsOf(idxPath_));

    const std::string dbfTmp = tempPathFor(path_);
    const std::string cdxTmp = tempPathFor(idxPath_);
    bool handlesDropped = false;
    try {
        switch (kind) {
        case Rewrite::Pack:
            writePackedDbf(path_, dbfTmp);
            break;
        case Rewrite::Zap:
            writeZappedDbf(path_, dbfTmp);
            break;
        case Rewrite::Restructure:
            writeRestructuredDbf(path_, dbfTmp, fields, false);
            break;
        }
        std::vector<JournalOp> ops;
        {
            auto fresh = DbfFile::open(dbfTmp, OpenMode::ReadOnly);
            const uint32_t count = fresh->header().recordCount;
            // Tags whose fields went away with a structure change cannot be kept.
            std::vector<ResolvedTag> keep =
                resolveAgainst(fresh->header(), tagsWithin(fresh->header(), tags), path_);
            if (!keep.empty()) {
                std::vector<idx::TagDef> defs;
                for (const auto& t : keep) defs.push_back(t.def);
                idx::IndexBuilder builder(cdxTmp, defs);
                addEntries(*fresh, count, keep, builder);
                builder.write(cdxTmp, tableSignature(fresh->header(), count));
            }
            JournalOp op;
            op.kind = JournalOp::Kind::Rename;
            op.path = dbfTmp;
            op.to = path_;
            ops.push_back(op);
            if (!keep.empty()) {
                op.path = cdxTmp;
                op.to = idxPath_;
                ops.push_back(op);
            }
        }
        // The table's own handle keeps its exclusive lock on the old file until the rename,
        // so nobody opens the old file meanwhile; the index handle goes first.
        cursors_.clear();
        idx_.reset();
        tags_.clear();
        handlesDropped = true;
        commitWithJournal(dir, {}, ops, session_.hooks_);
    } catch (...) {
        // Before the commit point nothing was swapped and the temporary files are waste.
        // After it they are what recovery renames into place: they may go only once a
        // recovery has run through.
        bool recovered = true;
        try {
            recoverDirectory(dir);
        } catch (const StoreError&) {
            recovered = false;
        }
        if (recovered) {
            removeQuietly(dbfTmp);
            removeQuietly(cdxTmp);
        }
        if (handlesDropped) {
            try {
                reopenAfterRewrite();
            } catch (const StoreError&) {
                // The first failure is the one to report.
            }
        }
        throw;
    }
    reopenAfterRewrite();
}

void Table::reopenAfterRewrite() {
    std::string order = orderName_;
    cursors_.clear();
    idx_.reset();
    tags_.clear();
    locks_->releaseOpen();
    locks_.reset();
    dbf_.reset();
    dbf_ = DbfFile::open(path_, OpenMode::ReadWrite);
    locks_ = std::make_unique<TableLocks>(dbf_->file());
    if (!locks_->acquireOpen(true))
        throw StoreError(ErrorCode::InUse, path_, "the table was taken by another user");
    committed_ = dbf_->refreshRecordCount();
    cur_ = nullptr;
    rec_.assign(header().recordLength, ' ');
    blank_.clear();
    invalidateBlock();
    orderName_ = order;
    openIndex();
    goTop();
}

void Table::pack(PackTags tags) {
    requireMaintenance("pack");
    rewrite(Rewrite::Pack, {}, tags);
}

void Table::zap() {
    requireMaintenance("zap");
    rewrite(Rewrite::Zap, {});
}

void Table::alter(const std::vector<FieldSpec>& fields) {
    requireMaintenance("a structure change");
    rewrite(Rewrite::Restructure, fields);
}

void Table::addField(const FieldSpec& f) {
    if (fieldIndex(f.name) >= 0) return;
    std::vector<FieldSpec> specs = fieldSpecs(header());
    specs.push_back(f);
    alter(specs);
}

void Table::widenField(std::string_view name, int length) {
    int fi = fieldIndex(name);
    if (fi < 0) throw StoreError(ErrorCode::NotFound, path_, "no field " + std::string(name));
    if (field(fi).length >= length) return;
    std::vector<FieldSpec> specs;
    for (const auto& d : header().fields)
        if (!d.system)
            specs.push_back(
                FieldSpec{d.name, d.type, &d == &field(fi) ? length : d.length, d.decimals});
    alter(specs);
}

} // namespace wz::store
