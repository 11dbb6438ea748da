#pragma once
// One open table: a dBase file with its index tags, a cursor over it in natural or tag order,
// and the writes of the session's transaction layered over the committed file. Records marked
// deleted are invisible to every walk, seek and visible count.
#include "core/store/changed_images.h"
#include "core/store/dbf/dbf_file.h"
#include "core/store/growable_bytes.h"
#include "core/store/index/index_file.h"
#include "core/store/io/table_locks.h"
#include "core/store/overlay_keys.h"
#include "core/store/store_error.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace wz::store {

class Session;
struct JournalOp;
class CommitSpill;

// Records appended inside a transaction get numbers above this until the commit gives them
// their place at the end of the file.
inline constexpr uint32_t kPendingBase = 0x80000000u;

struct OpenOptions {
    std::string alias; // default: the file name without directory and extension
    std::string order; // tag to order by, empty for natural order
    bool exclusive = false;
    // false: an index file that is not usable is left alone (the service tool's check
    // reports it) instead of being rebuilt at once.
    bool repairIndex = true;
};

inline OpenOptions openOptions(std::string alias = {}, std::string order = {},
                               bool exclusive = false) {
    OpenOptions o;
    o.alias = std::move(alias);
    o.order = std::move(order);
    o.exclusive = exclusive;
    return o;
}

class Table {
public:
    ~Table();
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    const std::string& alias() const { return alias_; }
    const std::string& path() const { return path_; }
    std::string name() const; // file name without directory and extension, lower case
    bool exclusive() const { return exclusive_; }
    bool readOnly() const { return readOnly_; }

    const DbfHeader& header() const { return dbf_->header(); }
    int fieldCount() const;                      // visible fields (no _NullFlags)
    int fieldIndex(std::string_view name) const; // case-insensitive, -1 when absent
    const FieldDef& field(int index) const;

    // --- order ---------------------------------------------------------------------------
    void setOrder(std::string_view tag); // "" = natural order; unknown tag -> StoreError(Usage)
    const std::string& order() const { return orderName_; }
    std::vector<std::string> tagNames() const;
    std::vector<idx::TagDef> tagDefs() const;
    bool hasIndex() const { return idx_ != nullptr; }

    // Deleted records are invisible unless shown (a hook may show them for a moment).
    void setShowDeleted(bool show) { showDeleted_ = show; }
    bool showDeleted() const { return showDeleted_; }

    // The current record as stored, for the service tool's dump; valid until the table moves.
    const uint8_t* recordBytes() const { return current(); }
    const DbfFile& dbf() const { return *dbf_; }

    // --- navigation ----------------------------------------------------------------------
    void goTop();
    void goBottom();
    void skip(int64_t n = 1);
    void goTo(uint32_t recno); // to that record even when it is deleted; beyond -> EOF
    // Exact seek in the current order: the whole value compared, trailing blanks ignored.
    // Not found -> EOF. Text tags take text; date, number and logical tags take a Value.
    bool seek(const std::string& text) { return seek(Value(text)); }
    bool seek(const char* text) { return seek(Value(std::string(text))); }
    bool seek(const Value& value);
    // Positions on the first key not less than the value; true when that key equals it.
    bool seekNear(const Value& value);
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    bool found() const { return found_; }
    bool hasRecord() const { return recno_ != 0 && !eof_; }
    uint32_t recno() const { return eof_ ? 0 : recno_; }

    // --- the current record ----------------------------------------------------------------
    Value get(int field) const;
    Value get(std::string_view name) const;
    std::string text(std::string_view name) const;    // as stored, padding kept
    std::string trimmed(std::string_view name) const; // trailing blanks removed
    Decimal number(std::string_view name) const;
    Decimal number(int field) const; // N F Y I as a Decimal, null as zero
    Date date(std::string_view name) const;
    bool logical(std::string_view name) const;
    bool deleted() const;

    // --- writes (inside the session's transaction, or each one committed on its own) -------
    void appendBlank();
    void replace(std::string_view name, const Value& value);
    void replace(int field, const Value& value);
    void replace(int field, std::string_view text); // text without building a Value
    void deleteRecord();
    void recall();

    // --- reads across commits ---------------------------------------------------------------
    // Each navigation call and count reads one committed state of a shared table. While a
    // ConsistentRead lives, all of its reads do: a total over many records then matches some
    // commit. Other users' commits of the table wait meanwhile before they write into it, so
    // keep it short; a commit of the table through another session of this same process
    // would wait for ever. A commit through the table's own session lets it go for a moment.
    class ConsistentRead {
    public:
        explicit ConsistentRead(Table& table);
        ~ConsistentRead();
        ConsistentRead(const ConsistentRead&) = delete;
        ConsistentRead& operator=(const ConsistentRead&) = delete;

    private:
        Table& table_;
    };

    // --- counts ----------------------------------------------------------------------------
    uint32_t recordCount();  // every record, deleted ones and this transaction's included
    uint32_t visibleCount(); // records not marked deleted
    // How many visible records come before the current one in the order in force: one read
    // of the deleted marks and a walk of the tag's entries, not of the records. Nothing
    // without a current record or while this transaction has changes. With `visible`, also
    // visibleCount() from the same read.
    std::optional<uint32_t> visibleBefore(uint32_t* visible = nullptr);

    // --- record locks (non-blocking, never retried) ----------------------------------------
    // A lock taken re-reads the record from the file, so the editor sees and changes what is
    // stored now (fields this transaction already changed keep their new values).
    bool lockRecord(); // the current record
    bool lockRecord(uint32_t recno);
    void unlockRecord(uint32_t recno);
    void unlockAll();

    // --- maintenance: exclusive use, no pending writes -------------------------------------
    // The index a pack writes has the tags of the index file as it was, or those a reindex
    // builds, so that no reindex is needed after it.
    enum class PackTags { Kept, Reindexed };
    void pack(PackTags tags = PackTags::Kept);
    void zap();
    // Structure change keeping every record and every other value: fields by name.
    void alter(const std::vector<FieldSpec>& fields);
    void addField(const FieldSpec& field);
    void widenField(std::string_view name, int length);
    // Rebuilds the index file with exactly these tags.
    void rebuildIndex(const std::vector<idx::TagDef>& tags);
    // Rebuilds the tags the program knows for this table (keeping others where the catalog
    // says so), or the file's own tags for a table it does not know.
    void reindex();
    // Integrity check of the table file and of every tag against the table: one line a
    // problem, empty when all is well.
    std::vector<std::string> check();

private:
    friend class Session;
    Table(Session& session, std::string path, const OpenOptions& options);

    struct Tag {
        idx::TagDef def;
        std::vector<int> fields;
        // keys of this transaction's records
        OverlayKeys overlay;
    };
    struct Pos {
        std::string key;
        uint32_t recno = 0;
    };

    // Reads of the committed file from here to its end belong to one committed state: the
    // first file read takes the shared apply lock, the outermost scope's end lets it go.
    class ReadScope {
    public:
        explicit ReadScope(Table& t) : t_(t) { ++t_.readDepth_; }
        ~ReadScope();
        ReadScope(const ReadScope&) = delete;
        ReadScope& operator=(const ReadScope&) = delete;

    private:
        Table& t_;
    };
    void beforeFileRead() {
        if (readDepth_ > 0 && !readLocked_ && !exclusive_ && !counterRead_) lockForReading();
    }
    // Reads checked by the index's change counter instead of the apply lock.
    class CounterRead {
    public:
        explicit CounterRead(Table& t) : t_(t), was_(t.counterRead_) { t_.counterRead_ = true; }
        ~CounterRead() { t_.counterRead_ = was_; }
        CounterRead(const CounterRead&) = delete;
        CounterRead& operator=(const CounterRead&) = delete;

    private:
        Table& t_;
        bool was_;
    };
    void lockForReading();

    // opening and index health
    void openIndex();
    void resolveTags();
    std::vector<idx::TagDef> catalogTags() const;
    std::vector<idx::TagDef> reindexTags() const;
    void requireMaintenance(const char* what) const;
    enum class Rewrite { Pack, Zap, Restructure };
    // Writes the new table file and its index under temporary names and swaps both in.
    void rewrite(Rewrite kind, const std::vector<FieldSpec>& fields,
                 PackTags which = PackTags::Kept);
    void reopenAfterRewrite();

    // records
    uint32_t committedCount(bool refresh);
    bool isPending(uint32_t recno) const { return recno > kPendingBase; }
    bool exists(uint32_t recno);
    // readAhead: a walk in record order, which reads the following records in one go.
    const uint8_t* image(uint32_t recno, bool readAhead = false);
    const uint8_t* storedImage(uint32_t recno, bool readAhead); // the committed record
    bool imageDeleted(uint32_t recno, bool readAhead = false) {
        // A marked record's state is its mark: no read of the record (a purge seeks past
        // millions of them).
        if (const uint8_t mark = markOf(recno)) return RecordCodec::isDeleted(&mark);
        return RecordCodec::isDeleted(image(recno, readAhead));
    }
    bool hidden(uint32_t recno, bool readAhead = false) {
        return !showDeleted_ && imageDeleted(recno, readAhead);
    }
    void load(uint32_t recno);
    std::string keyOf(const Tag& tag, const uint8_t* rec) const;
    std::string seekKey(const Tag& tag, const Value& value) const;

    // ordered walk over committed entries merged with this transaction's
    bool stepOrdered(const Pos* from, bool forward, Pos& out);
    bool committedStep(int tag, const Pos* from, bool forward, Pos& out);
    bool overlayStep(Tag& tag, const Pos* from, bool forward, Pos& out);
    bool walkVisible(const Pos* from, bool forward);
    bool walkVisibleOnce(const Pos* from, bool forward);
    bool walkNatural(uint32_t from, bool forward);
    void positionAt(uint32_t recno, std::string key);
    void setEof();
    void invalidateBlock() { blockCount_ = 0; }

    // transaction overlay (driven by Session)
    // changedField >= 0: only that field differs from the image the transaction already
    // holds, so only the keys of tags over that field are recomputed.
    void writeImage(uint32_t recno, const uint8_t* bytes, int changedField = -1);
    void writeImageUnnoted(uint32_t recno, const uint8_t* bytes, int changedField = -1);
    // One field's bytes written into the transaction's image of the record.
    void writeField(uint32_t recno, int field, const uint8_t* bytes);
    void setOverlayImage(uint32_t recno, const uint8_t* bytes, bool present, int changedField = -1);
    bool hasChanges() const { return !images_.empty() || markCount_ != 0 || pendingCount_ != 0; }
    // A committed record whose only change is its deleted mark keeps no image: the mark
    // alone (0 for none), over the record as stored whenever it is read.
    uint8_t markOf(uint32_t recno) const { return recno < marks_.size() ? marks_[recno] : 0; }
    void setMark(uint32_t recno, uint8_t mark);
    bool hasImage(uint32_t recno) const {
        return isPending(recno) || images_.contains(recno) || markOf(recno) != 0;
    }
    // Which fields of a committed record the transaction wrote (a bit per field, the deleted
    // mark after the last field, kept behind the record in its image): the commit writes
    // those over the record as stored then.
    size_t dirtyBytes() const;
    // The mask's bit of the deleted mark, and as changedField: a change of the mark alone.
    int deletedMarkBit() const { return int(header().fields.size()); }
    // After the mask: whether the image has its keys in the tags' overlays (it shadows the
    // record's entries in the index), or only a new deleted mark over keys left as stored.
    size_t keyedAt() const { return header().recordLength + dirtyBytes(); }
    bool shadowed(uint32_t recno) const;
    // After the keyed flag: the serial of the transaction level the image was made at, or
    // that its making was handed on to by an inner commit.
    size_t levelAt() const { return keyedAt() + 1; }
    size_t imageSize() const { return levelAt() + sizeof(uint64_t); }
    uint64_t imageLevel(uint32_t recno) const;
    void setImageLevel(uint32_t recno, uint64_t serial);
    void markDirty(uint32_t recno, int field);
    void markDeletedDirty(uint32_t recno);
    std::vector<uint8_t> dirtyOf(uint32_t recno) const;
    void restoreDirty(uint32_t recno, const std::vector<uint8_t>& bits);
    void mergeDirty(uint32_t recno, const uint8_t* image, uint8_t* stored) const;
    void refreshRecord(uint32_t recno);
    // After a commit failed past its commit point: the transaction holds, forget it.
    void dropCommitted() noexcept;
    std::vector<uint8_t> currentImageCopy(uint32_t recno);
    void popPending();
    void prepareCommit(std::vector<JournalOp>& ops, CommitSpill& spill);
    void finishCommit();
    void discardChanges();

    Session& session_;
    std::string path_;
    std::string alias_;
    bool exclusive_ = false;
    bool readOnly_ = false;
    bool repairIndex_ = true;
    bool showDeleted_ = false;
    std::unique_ptr<DbfFile> dbf_;
    std::unique_ptr<TableLocks> locks_;
    std::unique_ptr<idx::IndexFile> idx_;
    std::string idxPath_;
    std::vector<Tag> tags_;
    int orderTag_ = -1;
    std::string orderName_;
    std::vector<std::unique_ptr<idx::IndexFile::Cursor>> cursors_;

    uint32_t committed_ = 0;
    uint32_t recno_ = 0;
    std::string curKey_;
    bool eof_ = true;
    bool bof_ = true;
    bool found_ = false;
    std::vector<uint8_t> rec_;
    // A natural-order scan leaves the current record where it was read ahead instead of
    // copying every record into rec_: null while rec_ holds it.
    const uint8_t* cur_ = nullptr;
    const uint8_t* current() const { return cur_ ? cur_ : rec_.data(); }
    // rec_ holding the current record again, before it or the read-ahead block changes.
    void ownCurrent() {
        if (cur_) std::memcpy(rec_.data(), cur_, rec_.size());
        cur_ = nullptr;
    }
    std::vector<uint8_t> scratch_; // the record being changed, before it is written
    std::vector<uint8_t> blank_;   // a blank record of this layout, made once
    const std::vector<uint8_t>& blankRecord();

    // read-ahead for natural-order scans
    std::vector<uint8_t> block_;
    uint32_t blockFirst_ = 0;
    uint32_t blockCount_ = 0;

    // this transaction's records: committed ones changed, and the appended ones
    // this transaction's images of committed records, each followed by its written-fields mask
    // and its keyed flag and level
    ChangedImages images_;
    std::vector<uint8_t> marks_; // by record number
    uint32_t markCount_ = 0;
    std::vector<uint8_t> markImage_; // the last record read with its mark over it
    GrowableBytes pending_;
    uint32_t pendingCount_ = 0;
    std::vector<uint32_t> commitMap_; // pending index -> final record number, during commit
    // The transaction level this table last appended at, and its pending count then.
    uint64_t appendLevel_ = 0;
    uint32_t appendLevelStart_ = 0;

    int readDepth_ = 0;
    bool readLocked_ = false;
    bool counterRead_ = false;
};

} // namespace wz::store
