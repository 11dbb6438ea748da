#include "core/store/table.h"

#include "core/store/index/index_key.h"
#include "core/store/io/ascii.h"
#include "core/store/io/commit_spill.h"
#include "core/store/io/dir_lookup.h"
#include "core/store/io/journal.h"
#include "core/store/io/temp_files.h"
#include "core/store/session.h"
#include "core/store/tag_catalog.h"
#include "core/store/tag_keys.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace wz::store {
namespace {

// A walk in record order reads this much ahead in one read: few system calls per million
// records, and still inside the processor's caches.
constexpr size_t kReadAheadBytes = size_t(1) << 19;

// Takes off trailing spaces only, the padding of a text field; a text of nothing but spaces
// becomes empty.
std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

} // namespace

Table::Table(Session& session, std::string path, const OpenOptions& options)
    : session_(session), path_(std::move(path)), exclusive_(options.exclusive),
      repairIndex_(options.repairIndex) {
    pending_.setSpillThreshold(session_.spillThreshold_);
    images_.setSpillThreshold(session_.spillThreshold_);
    alias_ = options.alias.empty() ? asciiUpper(tableNameOf(path_)) : asciiUpper(options.alias);
    OpenMode mode = OpenMode::ReadWrite;
    // A file without write bits is read-only even for root, as the read-only attribute is on
    // Windows: nothing is written into it or beside it (no index rebuilt there).
    struct stat st {};
    bool noWriteBits = ::stat(path_.c_str(), &st) == 0 && (st.st_mode & 0222) == 0;
    if (noWriteBits || ::access(path_.c_str(), W_OK) != 0) {
        mode = OpenMode::ReadOnly;
        readOnly_ = true;
    }
    dbf_ = DbfFile::open(path_, mode);
    locks_ = std::make_unique<TableLocks>(dbf_->file());
    // A read-only file cannot carry an exclusive lock; nobody can write it either.
    if (!locks_->acquireOpen(exclusive_ && !readOnly_))
        throw StoreError(ErrorCode::InUse, path_,
                         exclusive_ ? "the table is in use by another user; it cannot be opened "
                                      "for exclusive use"
                                    : "the table is open for exclusive use by another user");
    // Nobody else has the table now: what a killed pack or rebuild left beside it goes.
    if (exclusive_ && !readOnly_) removeLeftoverTemps(path_);
    committed_ = dbf_->refreshRecordCount();
    rec_.resize(header().recordLength);
    openIndex();
    if (!options.order.empty()) setOrder(options.order);
    goTop();
}

Table::~Table() {
    if (locks_) {
        locks_->unlockAllRecords();
        locks_->releaseOpen();
    }
}

std::string Table::name() const {
    return tableNameOf(path_);
}

// Built at the first call, when blank_ is still empty, and again once the record length differs
// from the one it was built for.
const std::vector<uint8_t>& Table::blankRecord() {
    if (blank_.size() != header().recordLength) blank_ = dbf_->codec().blankRecord();
    return blank_;
}

// Leaves out system fields, while field() and get() number all fields of the header. The count is
// therefore no upper bound for field numbers.
int Table::fieldCount() const {
    int n = 0;
    for (const auto& f : header().fields)
        if (!f.system) ++n;
    return n;
}

int Table::fieldIndex(std::string_view name) const {
    return header().fieldIndex(name);
}

const FieldDef& Table::field(int index) const {
    if (index < 0 || index >= int(header().fields.size()))
        throw StoreError(ErrorCode::Usage, path_, "no field number " + std::to_string(index));
    return header().fields[size_t(index)];
}

// ---------------------------------------------------------------------------------------
// index tags

std::vector<idx::TagDef> Table::catalogTags() const {
    // A received table may lack a field of a known tag (an old layout): that tag waits for the
    // layout upgrade instead of failing the open.
    const KnownTags* known = knownTagsFor(name());
    // A table the catalog does not know gives an empty list, which makes openIndex() fall back on
    // the tags named in the index file.
    return known ? tagsWithin(header(), known->tags) : std::vector<idx::TagDef>{};
}

// May end with idx_ null: the table is read-only, repair was not asked for, or no tags are known
// for it. That is no error. tags_ is then empty, the table is walked in record order, and commits
// write no index.
void Table::openIndex() {
    idxPath_ = companionPath(path_, ".cdx");
    idx::Health health = idx::Health::Missing;
    idx_ = idx::IndexFile::open(idxPath_, tableSignature(header(), committed_), health);
    if (!idx_ && !readOnly_ && repairIndex_) {
        // Missing, damaged, stale, foreign or sorted by another collator version: a table the
        // program knows gets its tags rebuilt from the table, under the write lock (another
        // workstation may be doing the same).
        std::vector<idx::TagDef> tags = catalogTags();
        // A table outside the catalog keeps the tags its own file names, while its header
        // can still be read (stale or made by another collator version).
        if (tags.empty() && health != idx::Health::Missing)
            tags = tagsWithin(header(), idx::IndexFile::tagDefsOf(idxPath_));
        if (!tags.empty()) {
            locks_->lockWrite();
            try {
                // The lock may have been waited for while another workstation rebuilt the index,
                // so the file is tried once more before any work is done. The count is read again
                // first because the signature the index is compared with depends on it.
                committed_ = dbf_->refreshRecordCount();
                idx::Health again = idx::Health::Missing;
                idx_ = idx::IndexFile::open(idxPath_, tableSignature(header(), committed_), again);
                if (!idx_) {
                    tags_.clear();
                    for (const auto& t : tags) {
                        Tag tg;
                        tg.def = t;
                        tags_.push_back(std::move(tg));
                    }
                    resolveTags();
                    rebuildIndex(tags);
                }
            } catch (...) {
                locks_->unlockWrite();
                throw;
            }
            locks_->unlockWrite();
        }
    }
    resolveTags();
}

void Table::resolveTags() {
    tags_.clear();
    cursors_.clear();
    if (!idx_) return;
    for (const auto& info : idx_->tags()) {
        Tag t;
        t.def = idx::TagDef{info.name, info.expr, info.type, info.descending};
        t.overlay = OverlayKeys(info.descending);
        t.overlay.setMemoryBudget(OverlayKeys::budgetFor(session_.spillThreshold_));
        if (!tagFields(header(), info.expr, t.fields))
            throw StoreError(ErrorCode::BadIndex, idxPath_,
                             "tag " + info.name + " names a field the table lacks: " + info.expr);
        tags_.push_back(std::move(t));
        cursors_.push_back(idx_->cursor(int(tags_.size()) - 1));
    }
    if (!orderName_.empty()) {
        orderTag_ = -1;
        for (size_t i = 0; i < tags_.size(); ++i)
            if (asciiUpper(tags_[i].def.name) == asciiUpper(orderName_)) orderTag_ = int(i);
        if (orderTag_ < 0) orderName_.clear();
    }
}

std::vector<std::string> Table::tagNames() const {
    std::vector<std::string> out;
    for (const auto& t : tags_) out.push_back(t.def.name);
    return out;
}

std::vector<idx::TagDef> Table::tagDefs() const {
    std::vector<idx::TagDef> out;
    for (const auto& t : tags_) out.push_back(t.def);
    return out;
}

void Table::setOrder(std::string_view tag) {
    if (tag.empty()) {
        orderTag_ = -1;
        orderName_.clear();
        return;
    }
    for (size_t i = 0; i < tags_.size(); ++i) {
        if (asciiUpper(tags_[i].def.name) == asciiUpper(tag)) {
            orderTag_ = int(i);
            orderName_ = tags_[i].def.name;
            if (hasRecord()) curKey_ = keyOf(tags_[i], current());
            return;
        }
    }
    throw StoreError(ErrorCode::Usage, path_, "no index tag " + std::string(tag));
}

// The overlay is filled and emptied by keys made here, so erasing an entry needs the same record
// bytes it was inserted with.
std::string Table::keyOf(const Tag& tag, const uint8_t* rec) const {
    return recordKey(dbf_->codec(), tag.def.type, tag.fields, rec);
}

// Makes the key a stored record would have for this value. The type must match the tag's, except
// that an integer is also taken for a number tag: 5 becomes Decimal(5, 0) and is then brought to
// the scale of the field.
std::string Table::seekKey(const Tag& tag, const Value& value) const {
    switch (tag.def.type) {
    case idx::KeyType::Text:
        if (auto* s = std::get_if<std::string>(&value)) return idx::textKey(*s);
        break;
    case idx::KeyType::Date:
        if (auto* d = std::get_if<Date>(&value)) return idx::dateKey(*d);
        break;
    case idx::KeyType::Number: {
        // The scale is that of the tag's first field, whatever scale the sought value has, so that
        // 1.5 and 1.50 can meet the same stored key.
        int scale = field(tag.fields.front()).decimals;
        if (auto* d = std::get_if<Decimal>(&value)) return idx::numberKey(*d, scale);
        if (auto* i = std::get_if<int64_t>(&value)) return idx::numberKey(Decimal(*i, 0), scale);
        break;
    }
    case idx::KeyType::Logical:
        if (auto* b = std::get_if<bool>(&value)) return idx::logicalKey(*b);
        break;
    }
    throw StoreError(ErrorCode::Usage, path_,
                     "the value sought does not fit the key of tag " + tag.def.name);
}

// ---------------------------------------------------------------------------------------
// records

uint32_t Table::committedCount(bool refresh) {
    // With exclusive use nobody else can append, so the known count holds and the file need not be
    // read.
    if (refresh && !exclusive_) {
        beforeFileRead();
        committed_ = dbf_->refreshRecordCount();
    }
    return committed_;
}

// Record 0 never exists. A pending number is checked against this transaction's appends: with 3 of
// them kPendingBase + 3 exists and kPendingBase + 4 does not. For a committed number the file's
// count is read again only when the number lies beyond the known one, so a record another user has
// just added is still found.
bool Table::exists(uint32_t recno) {
    if (recno == 0) return false;
    if (isPending(recno)) return recno - kPendingBase <= pendingCount_;
    if (recno <= committed_) return true;
    return recno <= committedCount(true);
}

const uint8_t* Table::image(uint32_t recno, bool readAhead) {
    if (isPending(recno)) {
        const size_t at = size_t(recno - kPendingBase - 1) * header().recordLength;
        pending_.noteRead(at);
        return pending_.data() + at;
    }
    if (!images_.empty()) {
        if (const uint8_t* img = images_.find(recno)) return img;
    }
    const size_t len = header().recordLength;
    if (const uint8_t mark = markOf(recno)) {
        const uint8_t* stored = storedImage(recno, readAhead);
        markImage_.assign(stored, stored + len);
        markImage_[0] = mark;
        return markImage_.data();
    }
    return storedImage(recno, readAhead);
}

const uint8_t* Table::storedImage(uint32_t recno, bool readAhead) {
    const size_t len = header().recordLength;
    if (blockCount_ == 0 || recno < blockFirst_ || recno >= blockFirst_ + blockCount_) {
        uint32_t count = std::min<uint32_t>(uint32_t(std::max<size_t>(1, kReadAheadBytes / len)),
                                            committed_ - recno + 1);
        if (recno > committed_ || !readAhead) count = 1;
        ownCurrent();
        block_.resize(size_t(count) * len);
        // One record is one read of what a commit writes with one write: it is wholly of one
        // commit without the apply lock. Several records read ahead need it.
        if (count > 1) beforeFileRead();
        dbf_->readRecords(recno, count, block_.data());
        blockFirst_ = recno;
        blockCount_ = count;
    }
    return block_.data() + size_t(recno - blockFirst_) * len;
}

void Table::load(uint32_t recno) {
    const uint8_t* p = image(recno);
    cur_ = nullptr;
    std::memcpy(rec_.data(), p, rec_.size());
}

// Makes a record current and clears both end flags. An index walk hands over the key it found;
// other callers pass an empty one, and in an index order the key is then worked out from the
// loaded record.
void Table::positionAt(uint32_t recno, std::string key) {
    recno_ = recno;
    curKey_ = std::move(key);
    eof_ = false;
    bof_ = false;
    load(recno);
    if (orderTag_ >= 0 && curKey_.empty()) curKey_ = keyOf(tags_[size_t(orderTag_)], rec_.data());
}

void Table::setEof() {
    recno_ = 0;
    curKey_.clear();
    eof_ = true;
    bof_ = false;
    const std::vector<uint8_t>& blank = blankRecord();
    cur_ = nullptr;
    std::memcpy(rec_.data(), blank.data(), rec_.size());
}

// ---------------------------------------------------------------------------------------
// reads across commits

Table::ReadScope::~ReadScope() {
    // Only the outermost scope gives the apply lock back; the nested ones merely count down. The
    // flag is cleared before the unlock, so a failed unlock does not leave the table believing it
    // still holds the lock. A destructor must not throw, hence the catch.
    if (--t_.readDepth_ != 0 || !t_.readLocked_) return;
    t_.readLocked_ = false;
    try {
        t_.locks_->unlockApply();
    } catch (const StoreError&) {
        // the lock goes with the file at the latest
    }
}

void Table::lockForReading() {
    locks_->lockApplyShared();
    readLocked_ = true;
}

// Counts as a reader for its whole life, so that the shorter scopes opened inside it do not
// release the lock when they end. If the lock cannot be had the count is taken back here, since
// the destructor of a half-built object does not run.
Table::ConsistentRead::ConsistentRead(Table& table) : table_(table) {
    ++table_.readDepth_;
    // Records read ahead before now may be of an older commit than the ones read from now on.
    table_.invalidateBlock();
    try {
        table_.beforeFileRead();
    } catch (...) {
        --table_.readDepth_;
        throw;
    }
}

// The local scope does the releasing. With no other reader the depth goes from 1 to 2, back to 1
// when the constructor's count is taken off, and to 0 as the scope ends, which gives up the lock.
Table::ConsistentRead::~ConsistentRead() {
    ReadScope last(table_);
    --table_.readDepth_;
}

// ---------------------------------------------------------------------------------------
// navigation

bool Table::walkNatural(uint32_t from, bool forward) {
    if (forward && from != 0 && !isPending(from) && images_.empty() && markCount_ == 0 &&
        blockCount_ != 0 && from >= blockFirst_) {
        // The common scan: committed records already read ahead, nothing of this transaction
        // over them. The general steps below take over at the end of the block.
        const size_t len = rec_.size();
        const uint32_t end = std::min(blockFirst_ + blockCount_, committed_ + 1);
        for (uint32_t r = from + 1; r < end; ++r) {
            const uint8_t* p = block_.data() + size_t(r - blockFirst_) * len;
            if (!showDeleted_ && RecordCodec::isDeleted(p)) continue;
            recno_ = r;
            curKey_.clear();
            eof_ = false;
            bof_ = false;
            cur_ = p;
            return true;
        }
        from = std::max(from, end - 1);
    }
    // from == 0: start at the beginning (forward) or the end (backward)
    uint32_t r = from;
    for (;;) {
        if (forward) {
            if (r == 0)
                r = 1;
            else if (isPending(r))
                ++r;
            else {
                ++r;
            }
            if (!isPending(r) && r > committed_ && r > committedCount(true)) r = kPendingBase + 1;
            if (isPending(r) && r - kPendingBase > pendingCount_) return false;
        } else {
            if (r == 0) {
                r = pendingCount_ ? kPendingBase + pendingCount_ : committedCount(true);
                if (r == 0) return false;
            } else if (isPending(r)) {
                r = r - 1 == kPendingBase ? committed_ : r - 1;
                if (r == 0) return false;
            } else {
                if (r <= 1) return false;
                --r;
            }
        }
        // A forward step reads the records after r with it; a backward one reads r alone.
        if (showDeleted_ || !imageDeleted(r, forward)) {
            positionAt(r, {});
            return true;
        }
    }
}

bool Table::committedStep(int tag, const Pos* from, bool forward, Pos& out) {
    auto& c = *cursors_[size_t(tag)];
    bool ok;
    if (!from)
        ok = forward ? c.first() : c.last();
    else if (forward)
        ok = c.seekGE(from->key, from->recno + 1);
    else
        ok = c.seekGE(from->key, from->recno) ? c.prev() : c.last();
    while (ok) {
        const idx::Entry& e = c.entry();
        // Entries of records this transaction changed are shadowed by the overlay's keys.
        if (images_.empty() || !shadowed(e.recno)) {
            out.key = e.key;
            out.recno = e.recno;
            return true;
        }
        ok = forward ? c.next() : c.prev();
    }
    return false;
}

bool Table::shadowed(uint32_t recno) const {
    const uint8_t* img = images_.find(recno);
    return img && img[keyedAt()] != 0;
}

void Table::setMark(uint32_t recno, uint8_t mark) {
    if (mark != 0 && recno >= marks_.size())
        marks_.resize(std::max<size_t>(size_t(recno) + 1, marks_.size() * 2), 0);
    if (recno >= marks_.size()) return;
    markCount_ += uint32_t(mark != 0) - uint32_t(marks_[recno] != 0);
    marks_[recno] = mark;
}

uint64_t Table::imageLevel(uint32_t recno) const {
    const uint8_t* img = images_.find(recno);
    if (!img) return 0;
    uint64_t serial;
    std::memcpy(&serial, img + levelAt(), sizeof serial);
    return serial;
}

void Table::setImageLevel(uint32_t recno, uint64_t serial) {
    if (uint8_t* img = images_.find(recno)) std::memcpy(img + levelAt(), &serial, sizeof serial);
}

bool Table::overlayStep(Tag& tag, const Pos* from, bool forward, Pos& out) {
    if (tag.overlay.empty()) return false;
    std::pair<std::string, uint32_t> at, found;
    if (from) at = {from->key, from->recno};
    const bool ok = forward ? tag.overlay.next(from ? &at : nullptr, found)
                            : tag.overlay.prev(from ? &at : nullptr, found);
    if (!ok) return false;
    out.key = std::move(found.first);
    out.recno = found.second;
    return true;
}

bool Table::stepOrdered(const Pos* from, bool forward, Pos& out) {
    Tag& tag = tags_[size_t(orderTag_)];
    Pos a, b;
    bool ha = committedStep(orderTag_, from, forward, a);
    bool hb = overlayStep(tag, from, forward, b);
    if (!ha && !hb) return false;
    if (ha && hb) {
        const auto& less = tag.overlay.order();
        bool aFirst = forward ? less.less(a.key, a.recno, b.key, b.recno)
                              : less.less(b.key, b.recno, a.key, a.recno);
        out = aFirst ? a : b;
    } else {
        out = ha ? a : b;
    }
    return true;
}

bool Table::walkVisible(const Pos* from, bool forward) {
    // Nothing can change underneath this walk: either no other user has the table open, or the
    // apply lock is already held.
    if (exclusive_ || readLocked_) return walkVisibleOnce(from, forward);
    // A commit writes the index's change counter odd before it writes anything of the table
    // and even after all of it, so a walk between two looks at an unchanged counter read one
    // committed state: the index and the records alike, without the apply lock.
    for (int attempt = 0;; ++attempt) {
        idx_->refresh(); // waits while a commit is writing
        const uint64_t counter = idx_->changeCounter();
        bool ok;
        {
            CounterRead bracketed(*this);
            ok = walkVisibleOnce(from, forward);
        }
        if (idx_->counterStillAt(counter)) return ok;
        // The records read in this try may come from two commits and are dropped. The try may also
        // have moved recno_ and curKey_, so the next one starts again from the caller's position
        // and not from the current record.
        invalidateBlock();
        // attempt starts at 0, so 51 walks have been thrown away by the time this holds.
        if (attempt >= 50) {
            // Commits keep coming: read under the apply lock instead.
            beforeFileRead();
            return walkVisibleOnce(from, forward);
        }
    }
}

// Steps along the order until an entry leads to a record that exists and is not hidden. Each
// rejected entry becomes the start of the next step. The result is false, with the current record
// untouched, once both index and overlay have run out.
bool Table::walkVisibleOnce(const Pos* from, bool forward) {
    Pos cur;
    const Pos* at = from;
    Pos next;
    for (;;) {
        if (!stepOrdered(at, forward, next)) return false;
        // An entry beyond the known count means that another user has appended since the count was
        // read; without reading it again that record could be passed over as missing.
        if (!isPending(next.recno) && next.recno > committed_) committedCount(true);
        if (exists(next.recno) && !hidden(next.recno)) {
            positionAt(next.recno, next.key);
            return true;
        }
        cur = next;
        at = &cur;
    }
}

// Drops the records read ahead, so that a scan begun here sees what others have committed. A table
// with no visible record ends at EOF and BOF together.
void Table::goTop() {
    ReadScope scope(*this);
    invalidateBlock();
    found_ = false;
    bool ok = orderTag_ < 0 ? walkNatural(0, true) : walkVisible(nullptr, true);
    if (!ok) {
        setEof();
        bof_ = true;
    }
}

void Table::goBottom() {
    ReadScope scope(*this);
    invalidateBlock();
    found_ = false;
    bool ok = orderTag_ < 0 ? walkNatural(0, false) : walkVisible(nullptr, false);
    if (!ok) {
        setEof();
        bof_ = true;
    }
}

// Unlike goTop() and goTo() it keeps the records read ahead, which lets a scan pass from record to
// record without a file read for each.
void Table::skip(int64_t n) {
    ReadScope scope(*this);
    found_ = false;
    if (n == 1 && orderTag_ < 0 && !eof_) {
        // The step of every natural-order scan.
        if (!walkNatural(recno_, true)) setEof();
        return;
    }
    if (n == 0) {
        if (hasRecord()) load(recno_);
        return;
    }
    bool forward = n > 0;
    int64_t steps = forward ? n : -n;
    // From EOF a forward skip stays there. Backward, the move to the last record uses up one step:
    // in record order with 10 visible records, skip(-3) goes to 10 and then two back, to 8. If
    // goBottom() finds no record either, the table is still at EOF.
    if (eof_) {
        if (forward) return;
        // From the end, one step back lands on the last record.
        goBottom();
        --steps;
        if (eof_) return;
    }
    for (int64_t i = 0; i < steps; ++i) {
        bool ok;
        if (orderTag_ < 0) {
            ok = walkNatural(recno_, forward);
        } else {
            // A copy, since the walk overwrites curKey_ and recno_ and may have to start again
            // from here.
            Pos here{curKey_, recno_};
            ok = walkVisible(&here, forward);
        }
        // A failed step leaves the current record where it was. Going back 5 from the third of the
        // visible records reaches the first, then fails and stays there with bof_ set.
        if (!ok) {
            if (forward) {
                setEof();
            } else {
                // Before the first record: BOF, staying on the first record.
                if (!hasRecord()) goTop();
                bof_ = true;
            }
            return;
        }
    }
}

// Goes to the record by number without asking whether it is hidden, so a deleted one can be
// reached. A number that does not exist, 0 included, leads to EOF. In an index order the key is
// taken from the record, so skip() goes on from its place in that order.
void Table::goTo(uint32_t recno) {
    ReadScope scope(*this);
    found_ = false;
    invalidateBlock();
    if (!exists(recno)) {
        setEof();
        return;
    }
    positionAt(recno, {});
}

// The strict form of seekNear(): a miss leaves the table at EOF and not on a neighbour.
bool Table::seek(const Value& value) {
    bool exact = seekNear(value);
    if (!exact) setEof();
    found_ = exact;
    return exact;
}

// Goes to the first visible record at or after the value in the tag's order, and returns true only
// if the key is equal. With ascending keys 10, 20 and 30, seeking 15 lands on 20 and returns
// false; seeking 40 ends at EOF. A value of the wrong type throws before the current record is
// changed.
bool Table::seekNear(const Value& value) {
    if (orderTag_ < 0) throw StoreError(ErrorCode::Usage, path_, "seek without an index order");
    ReadScope scope(*this);
    invalidateBlock();
    const Tag& tag = tags_[size_t(orderTag_)];
    std::string key = seekKey(tag, value);
    // Stepping forward from (key, 0) lands on the first entry at or after (key, 1) in the
    // tag's order (record numbers start at 1).
    Pos from{key, 0};
    bool ok = walkVisible(&from, true);
    if (!ok) {
        setEof();
        found_ = false;
        return false;
    }
    found_ = curKey_ == key;
    return found_;
}

// ---------------------------------------------------------------------------------------
// values

Value Table::get(int f) const {
    if (f < 0 || f >= int(header().fields.size()))
        throw StoreError(ErrorCode::Usage, path_, "no field number " + std::to_string(f));
    return dbf_->codec().get(current(), f, recno());
}

Value Table::get(std::string_view name) const {
    int f = fieldIndex(name);
    if (f < 0) throw StoreError(ErrorCode::NotFound, path_, "no field " + std::string(name));
    return get(f);
}

// Like the typed getters below, this gives the type's default for null: an empty string here,
// false in logical(). A caller that must tell null apart uses get().
std::string Table::text(std::string_view name) const {
    Value v = get(name);
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    if (isNull(v)) return {};
    throw StoreError(ErrorCode::Usage, path_, "field " + std::string(name) + " is not text");
}

std::string Table::trimmed(std::string_view name) const {
    return rtrim(text(name));
}

Decimal Table::number(int f) const {
    if (f < 0 || f >= int(header().fields.size()))
        throw StoreError(ErrorCode::Usage, path_, "no field number " + std::to_string(f));
    return dbf_->codec().number(current(), f, recno());
}

Decimal Table::number(std::string_view name) const {
    // Amounts summed over many records skip the Value.
    if (const int f = fieldIndex(name); f >= 0) {
        const char type = header().fields[size_t(f)].type;
        if (type == 'N' || type == 'F') return number(f);
    }
    Value v = get(name);
    if (auto* d = std::get_if<Decimal>(&v)) return *d;
    if (auto* i = std::get_if<int64_t>(&v)) return Decimal(*i, 0);
    if (isNull(v)) return {};
    throw StoreError(ErrorCode::Usage, path_, "field " + std::string(name) + " is not a number");
}

Date Table::date(std::string_view name) const {
    Value v = get(name);
    if (auto* d = std::get_if<Date>(&v)) return *d;
    if (isNull(v)) return {};
    throw StoreError(ErrorCode::Usage, path_, "field " + std::string(name) + " is not a date");
}

bool Table::logical(std::string_view name) const {
    Value v = get(name);
    if (auto* b = std::get_if<bool>(&v)) return *b;
    if (isNull(v)) return false;
    throw StoreError(ErrorCode::Usage, path_, "field " + std::string(name) + " is not logical");
}

bool Table::deleted() const {
    return hasRecord() && RecordCodec::isDeleted(current());
}

// ---------------------------------------------------------------------------------------
// writes

namespace {
// Runs one write inside the session's transaction, or as a transaction of its own.
template <typename F> void inTransaction(Session& s, F&& f) {
    // Inside an open transaction the write joins its innermost level, and an error is left to
    // whoever opened it. Otherwise the write gets a level of its own, rolled back if it throws.
    // commit() stands outside the try block, so its errors go to the caller without a rollback
    // here; after a Committed error there would be nothing left to roll back.
    if (s.inTransaction()) {
        f();
        return;
    }
    s.begin();
    try {
        f();
    } catch (...) {
        s.rollback();
        throw;
    }
    s.commit();
}
} // namespace

void Table::appendBlank() {
    if (readOnly_) throw StoreError(ErrorCode::Io, path_, "the table is read-only");
    inTransaction(session_, [&] {
        session_.noteAppend(*this);
        const std::vector<uint8_t>& blank = blankRecord();
        pending_.append(blank.data(), blank.size());
        ++pendingCount_;
        uint32_t recno = kPendingBase + pendingCount_;
        for (auto& t : tags_) t.overlay.insert(keyOf(t, blank.data()), recno);
        positionAt(recno, {});
    });
}

// For keeping an earlier image: the pointer from image() would not outlive the next change.
std::vector<uint8_t> Table::currentImageCopy(uint32_t recno) {
    const uint8_t* p = image(recno);
    return std::vector<uint8_t>(p, p + header().recordLength);
}

void Table::setOverlayImage(uint32_t recno, const uint8_t* bytes, bool present, int changedField) {
    // Drop the overlay keys of the image being replaced, then add the new ones. A committed
    // record changed only in its deleted mark keeps the keys it has in the index, so it gets
    // none in the overlay: a purge of most of a table then builds no key sets at all.
    const size_t len = header().recordLength;
    const bool pending = isPending(recno);
    uint8_t* held = pending ? nullptr : images_.find(recno);
    const bool hadKeys = pending || (held && held[keyedAt()] != 0);
    const bool markOnly = changedField == deletedMarkBit();
    bool wasMarked = false;
    if (!pending && !held) {
        if (markOnly && present) {
            setMark(recno, bytes[0]);
            return;
        }
        wasMarked = markOf(recno) != 0;
        if (wasMarked) setMark(recno, 0); // a whole image takes its place below
    }
    auto affected = [&](const Tag& t) {
        if (!hadKeys) return true;
        if (markOnly) return false;
        return changedField < 0 ||
               std::find(t.fields.begin(), t.fields.end(), changedField) != t.fields.end();
    };
    if (hadKeys) {
        const uint8_t* old = image(recno);
        for (auto& t : tags_)
            if (!present || affected(t)) t.overlay.erase(keyOf(t, old), recno);
    }
    if (!present) {
        if (held) images_.erase(recno);
        invalidateBlock();
        return;
    }
    uint8_t* img;
    if (pending) {
        img = pending_.data() + size_t(recno - kPendingBase - 1) * len;
    } else {
        if (!held) {
            images_.setSlotSize(imageSize());
            held = images_.add(recno);
            // An image in place of a mark belongs to the level of the mark, not known here:
            // 0, so that every level saves it before writing it again.
            const uint64_t serial =
                session_.levels_.empty() || wasMarked ? 0 : session_.levels_.back().serial;
            std::memcpy(held + levelAt(), &serial, sizeof serial);
        } else {
            held = images_.find(recno); // the key updates above may have read other images
        }
        img = held;
    }
    std::memcpy(img, bytes, len);
    if (wasMarked) markDeletedDirty(recno); // the mark was written before
    if (!hadKeys && markOnly) return;
    for (auto& t : tags_)
        if (affected(t)) t.overlay.insert(keyOf(t, bytes), recno);
    if (!pending) img[keyedAt()] = 1;
}

void Table::writeImage(uint32_t recno, const uint8_t* bytes, int changedField) {
    session_.noteWrite(*this, recno);
    writeImageUnnoted(recno, bytes, changedField);
}

void Table::writeImageUnnoted(uint32_t recno, const uint8_t* bytes, int changedField) {
    setOverlayImage(recno, bytes, true, changedField);
    if (recno == recno_) {
        cur_ = nullptr;
        std::memcpy(rec_.data(), bytes, rec_.size());
        if (orderTag_ >= 0) curKey_ = keyOf(tags_[size_t(orderTag_)], rec_.data());
    }
}

void Table::replace(std::string_view name, const Value& value) {
    int f = fieldIndex(name);
    if (f < 0) throw StoreError(ErrorCode::NotFound, path_, "no field " + std::string(name));
    replace(f, value);
}

void Table::replace(int f, const Value& value) {
    if (!hasRecord()) throw StoreError(ErrorCode::Usage, path_, "replace without a current record");
    if (readOnly_) throw StoreError(ErrorCode::Io, path_, "the table is read-only");
    if (header().nullFlagsField >= 0 || f < 0 || f >= int(header().fields.size())) {
        // Null flags live outside the field: the whole record is encoded and written.
        ownCurrent();
        scratch_ = rec_;
        dbf_->codec().set(scratch_.data(), f, value); // refuses before anything is written
        inTransaction(session_, [&] {
            writeImage(recno_, scratch_.data(), f);
            markDirty(recno_, f);
            markDirty(recno_, header().nullFlagsField);
        });
        return;
    }
    // Only the field's own bytes are encoded (into a spare record whose other bytes are not
    // used) and copied into the images: a row of field writes then costs no record copies.
    if (scratch_.size() != rec_.size()) scratch_.resize(rec_.size());
    dbf_->codec().set(scratch_.data(), f, value); // refuses before anything is written
    const FieldDef& fd = header().fields[size_t(f)];
    inTransaction(session_, [&] { writeField(recno_, f, scratch_.data() + fd.offset); });
}

// Saves building a Value for plain text. Where setAsciiText() declines, or a condition is not met,
// the general replace() takes over and reports what is wrong.
void Table::replace(int f, std::string_view text) {
    if (hasRecord() && !readOnly_ && header().nullFlagsField < 0 && f >= 0 &&
        f < int(header().fields.size())) {
        if (scratch_.size() != rec_.size()) scratch_.resize(rec_.size());
        if (dbf_->codec().setAsciiText(scratch_.data(), f, text)) {
            const FieldDef& fd = header().fields[size_t(f)];
            inTransaction(session_, [&] { writeField(recno_, f, scratch_.data() + fd.offset); });
            return;
        }
    }
    replace(f, Value(std::string(text)));
}

void Table::writeField(uint32_t recno, int f, const uint8_t* bytes) {
    session_.noteWrite(*this, recno);
    const FieldDef& fd = header().fields[size_t(f)];
    const size_t len = header().recordLength;
    uint8_t* img;
    if (isPending(recno)) {
        img = pending_.data() + size_t(recno - kPendingBase - 1) * len;
    } else {
        uint8_t* held = images_.find(recno);
        if (!held || held[keyedAt()] == 0) {
            // First change of a field of a committed record: every tag gets its overlay key.
            const uint8_t* from = held ? held : current();
            std::vector<uint8_t> copy(from, from + len);
            std::memcpy(copy.data() + fd.offset, bytes, size_t(fd.length));
            writeImageUnnoted(recno, copy.data());
            markDirty(recno, f);
            return;
        }
        held[len + size_t(f) / 8] |= uint8_t(1u << (size_t(f) % 8));
        img = held;
    }
    for (auto& t : tags_)
        if (std::find(t.fields.begin(), t.fields.end(), f) != t.fields.end())
            t.overlay.erase(keyOf(t, img), recno);
    std::memcpy(img + fd.offset, bytes, size_t(fd.length));
    for (auto& t : tags_)
        if (std::find(t.fields.begin(), t.fields.end(), f) != t.fields.end())
            t.overlay.insert(keyOf(t, img), recno);
    if (recno == recno_) {
        ownCurrent();
        std::memcpy(rec_.data() + fd.offset, bytes, size_t(fd.length));
        if (orderTag_ >= 0) {
            const Tag& ot = tags_[size_t(orderTag_)];
            if (std::find(ot.fields.begin(), ot.fields.end(), f) != ot.fields.end())
                curKey_ = keyOf(ot, rec_.data());
        }
    }
}

void Table::deleteRecord() {
    if (!hasRecord()) return;
    ownCurrent();
    scratch_ = rec_;
    RecordCodec::setDeleted(scratch_.data(), true);
    inTransaction(session_, [&] {
        writeImage(recno_, scratch_.data(), deletedMarkBit());
        markDeletedDirty(recno_);
    });
}

void Table::recall() {
    if (!hasRecord()) return;
    ownCurrent();
    scratch_ = rec_;
    RecordCodec::setDeleted(scratch_.data(), false);
    inTransaction(session_, [&] {
        writeImage(recno_, scratch_.data(), deletedMarkBit());
        markDeletedDirty(recno_);
    });
}

// One bit for each field and one more for the deleted mark, rounded up to bytes: 7 fields need 8
// bits and 1 byte, 8 fields need 9 bits and 2 bytes.
size_t Table::dirtyBytes() const {
    return (header().fields.size() + 1 + 7) / 8;
}

void Table::markDirty(uint32_t recno, int field) {
    if (field < 0 || isPending(recno)) return;
    uint8_t* img = images_.find(recno);
    if (!img) return;
    img[header().recordLength + size_t(field) / 8] |= uint8_t(1u << (size_t(field) % 8));
}

void Table::markDeletedDirty(uint32_t recno) {
    markDirty(recno, int(header().fields.size()));
}

std::vector<uint8_t> Table::dirtyOf(uint32_t recno) const {
    const uint8_t* img = images_.find(recno);
    if (!img) {
        if (markOf(recno) == 0) return {};
        std::vector<uint8_t> mask(dirtyBytes(), 0);
        const size_t bit = size_t(deletedMarkBit());
        mask[bit / 8] = uint8_t(1u << (bit % 8));
        return mask;
    }
    const uint8_t* mask = img + header().recordLength;
    return std::vector<uint8_t>(mask, mask + dirtyBytes());
}

void Table::restoreDirty(uint32_t recno, const std::vector<uint8_t>& bits) {
    uint8_t* img = images_.find(recno);
    if (!img) return;
    uint8_t* mask = img + header().recordLength;
    if (bits.size() == dirtyBytes())
        std::memcpy(mask, bits.data(), bits.size());
    else
        std::memset(mask, 0, dirtyBytes());
}

void Table::mergeDirty(uint32_t recno, const uint8_t* image, uint8_t* stored) const {
    const auto& fields = header().fields;
    const uint8_t* held = images_.find(recno);
    if (!held) {
        std::memcpy(stored, image, header().recordLength);
        return;
    }
    const uint8_t* mask = held + header().recordLength;
    auto isSet = [&](size_t f) { return (mask[f / 8] >> (f % 8)) & 1; };
    for (size_t f = 0; f < fields.size(); ++f)
        if (isSet(f))
            std::memcpy(stored + fields[f].offset, image + fields[f].offset,
                        size_t(fields[f].length));
    if (isSet(fields.size())) stored[0] = image[0];
}

void Table::popPending() {
    if (pendingCount_ == 0) return;
    uint32_t recno = kPendingBase + pendingCount_;
    const uint8_t* old = image(recno);
    for (auto& t : tags_) t.overlay.erase(keyOf(t, old), recno);
    --pendingCount_;
    pending_.truncate(size_t(pendingCount_) * header().recordLength);
    if (recno_ == recno) setEof();
}

void Table::discardChanges() {
    images_.clear();
    std::vector<uint8_t>().swap(marks_);
    markCount_ = 0;
    pending_.release();
    pendingCount_ = 0;
    for (auto& t : tags_) t.overlay.clear();
    invalidateBlock();
}

// ---------------------------------------------------------------------------------------
// commit: called by the session with the table's write lock held

void Table::prepareCommit(std::vector<JournalOp>& ops, CommitSpill& spill) {
    const size_t firstOp = ops.size();
    const uint32_t base = dbf_->refreshRecordCount();
    committed_ = base;
    const DbfHeader& h = header();
    const uint32_t total = base + pendingCount_;
    commitMap_.resize(pendingCount_);
    for (uint32_t i = 0; i < pendingCount_; ++i) commitMap_[i] = base + i + 1;

    // Appended records go straight beyond the committed end: invisible until the journal
    // writes the new record count, and so never copied through the journal.
    if (pendingCount_) {
        File& f = dbf_->file();
        const size_t chunk = size_t(1) << 20;
        for (size_t off = 0; off < pending_.size(); off += chunk) {
            size_t n = std::min(chunk, pending_.size() - off);
            f.writeAt(dbf_->recordOffset(base + 1) + off,
                      std::span<const uint8_t>(pending_.data() + off, n));
            pending_.doneWith(off, off + n);
        }
        f.sync();
    }
    // A changed record is written as stored now with the transaction's fields over it, so a
    // field another user committed meanwhile is kept.
    std::unique_ptr<idx::IndexFile::Update> upd;
    if (idx_) {
        idx_->refresh();
        upd = idx_->beginUpdate();
    }
    // Changed records next to each other (a purge of a year's records) are read and written
    // as one piece: one op and one write for the run instead of one for every record.
    std::vector<uint32_t> changed = images_.recnos(); // ascending
    if (markCount_ != 0) {
        const size_t imaged = changed.size();
        changed.reserve(imaged + markCount_);
        for (uint32_t r = 0; r < marks_.size(); ++r)
            if (marks_[r] != 0) changed.push_back(r);
        std::inplace_merge(changed.begin(), changed.begin() + std::ptrdiff_t(imaged),
                           changed.end());
    }
    const size_t len = h.recordLength;
    const size_t longestRun = std::max<size_t>(1, (size_t(4) << 20) / len);
    std::vector<uint8_t> stored(len);
    for (size_t i = 0; i < changed.size();) {
        size_t j = i + 1;
        while (j < changed.size() && changed[j] == changed[j - 1] + 1 && j - i < longestRun) ++j;
        const uint32_t first = changed[i];
        const uint32_t count = uint32_t(j - i);
        JournalOp op;
        op.kind = JournalOp::Kind::Write;
        op.path = path_;
        op.offset = dbf_->recordOffset(first);
        op.bytes.resize(size_t(count) * len);
        dbf_->readRecords(first, count, op.bytes.data());
        for (uint32_t k = 0; k < count; ++k) {
            const uint32_t recno = first + k;
            uint8_t* rec = op.bytes.data() + size_t(k) * len;
            if (const uint8_t mark = markOf(recno)) {
                rec[0] = mark; // no field changed: every key stays as stored
                continue;
            }
            const uint8_t* img = images_.find(recno);
            if (upd) std::memcpy(stored.data(), rec, len);
            mergeDirty(recno, img, rec);
            if (!upd) continue;
            // Only the fields this transaction wrote go over the stored record: a tag over
            // none of them (every tag, when a record was only deleted) keeps its key.
            const uint8_t* mask = img + len;
            auto written = [&](int f) { return (mask[size_t(f) / 8] >> (size_t(f) % 8)) & 1; };
            for (size_t t = 0; t < tags_.size(); ++t) {
                if (std::none_of(tags_[t].fields.begin(), tags_[t].fields.end(), written)) continue;
                std::string oldKey = keyOf(tags_[t], stored.data());
                std::string newKey = keyOf(tags_[t], rec);
                if (oldKey == newKey) continue;
                upd->erase(int(t), oldKey, recno);
                upd->insert(int(t), newKey, recno);
            }
        }
        spill.keep(op);
        ops.push_back(std::move(op));
        i = j;
    }
    DbfHeader nh = h;
    nh.recordCount = total;
    nh.lastUpdate = Date::today();
    JournalOp hop;
    hop.kind = JournalOp::Kind::Write;
    hop.path = path_;
    hop.offset = 0;
    hop.bytes.resize(32);
    encodeHeaderPrefix(nh, hop.bytes.data());
    ops.push_back(std::move(hop));
    JournalOp eofOp;
    eofOp.kind = JournalOp::Kind::Write;
    eofOp.path = path_;
    eofOp.offset = uint64_t(h.headerLength) + uint64_t(total) * h.recordLength;
    eofOp.bytes = {0x1A};
    ops.push_back(std::move(eofOp));

    if (upd) {
        for (uint32_t i = 0; i < pendingCount_; ++i) {
            const uint8_t* rec = pending_.data() + size_t(i) * h.recordLength;
            for (size_t t = 0; t < tags_.size(); ++t)
                upd->insert(int(t), keyOf(tags_[t], rec), commitMap_[i]);
            if ((i + 1) % 65536 == 0)
                pending_.doneWith(size_t(i + 1 - 65536) * h.recordLength,
                                  size_t(i + 1) * h.recordLength);
        }
        upd->setSignature(tableSignature(h, total));
        bool first = true;
        upd->finish([&](idx::IndexFile::Update::PageWrite&& w) {
            JournalOp op;
            op.kind = JournalOp::Kind::Write;
            op.path = idxPath_;
            op.offset = w.offset;
            op.bytes = std::move(w.bytes);
            spill.keep(op);
            // The index header that marks the index busy goes before every write of the
            // table, so readers checking its counter notice the whole commit.
            if (first)
                ops.insert(ops.begin() + std::ptrdiff_t(firstOp), std::move(op));
            else
                ops.push_back(std::move(op));
            first = false;
        });
    }
}

// Does the work of finishCommit() without letting an error out. Forgetting the changes cannot wait
// for a readable file, so the layers are cleared before the first read is tried.
void Table::dropCommitted() noexcept {
    if (isPending(recno_)) {
        uint32_t i = recno_ - kPendingBase - 1;
        recno_ = i < commitMap_.size() ? commitMap_[i] : 0;
    }
    discardChanges();
    commitMap_.clear();
    try {
        committed_ = dbf_->refreshRecordCount();
        if (idx_) idx_->refresh();
        // The file's count may not include the new records yet; a current record beyond it cannot
        // be read, and the table goes to EOF.
        if (recno_ != 0 && !eof_ && recno_ <= committed_)
            positionAt(recno_, {});
        else
            setEof();
    } catch (...) {
        // The file cannot be read now; the next navigation reads it again.
        setEof();
    }
}

// The pending number of the current record is translated before commitMap_ is cleared: with the
// map 101, 102 the second pending record becomes 102. The record is then loaded from the file
// again, because the commit may have merged in fields that others changed.
void Table::finishCommit() {
    committed_ = dbf_->refreshRecordCount();
    if (isPending(recno_)) {
        uint32_t i = recno_ - kPendingBase - 1;
        recno_ = i < commitMap_.size() ? commitMap_[i] : 0;
    }
    discardChanges();
    commitMap_.clear();
    if (idx_) idx_->refresh();
    if (recno_ != 0 && !eof_) positionAt(recno_, {});
}

// ---------------------------------------------------------------------------------------
// counts and locks

uint32_t Table::recordCount() {
    // Counts deleted records and this transaction's appends as well.
    ReadScope scope(*this);
    return committedCount(true) + pendingCount_;
}

uint32_t Table::visibleCount() {
    ReadScope scope(*this);
    // Reads the deleted mark of every record, so the cost grows with the table. Deleted records
    // are left out whatever showDeleted_ says, and the current record does not move.
    uint32_t n = 0;
    uint32_t total = committedCount(true);
    invalidateBlock();
    for (uint32_t r = 1; r <= total; ++r)
        if (!imageDeleted(r, true)) ++n;
    for (uint32_t i = 1; i <= pendingCount_; ++i)
        if (!imageDeleted(kPendingBase + i)) ++n;
    invalidateBlock();
    return n;
}

std::optional<uint32_t> Table::visibleBefore(uint32_t* visible) {
    if (!hasRecord() || hasChanges()) return std::nullopt;
    ReadScope scope(*this);
    const uint32_t here = recno_;
    const uint32_t total = committedCount(true);
    if (here > total) return std::nullopt;
    invalidateBlock();
    std::optional<uint32_t> n = 0;
    // One read of the deleted marks serves the count too (a grid opening on a record).
    std::vector<bool> gone;
    if (visible || !showDeleted_) {
        gone.assign(size_t(total) + 1, false);
        uint32_t live = 0;
        for (uint32_t r = 1; r <= total; ++r) {
            gone[r] = imageDeleted(r, true);
            live += gone[r] ? 0 : 1;
        }
        if (visible) *visible = live;
        if (showDeleted_) gone.clear();
    }
    if (orderTag_ < 0) {
        for (uint32_t r = 1; r < here; ++r)
            if (gone.empty() || !gone[r]) ++*n;
    } else {
        auto& c = *cursors_[size_t(orderTag_)];
        bool ok = c.first();
        for (; ok; ok = c.next()) {
            const idx::Entry& e = c.entry();
            if (e.recno == here && e.key == curKey_) break;
            if (e.recno >= 1 && e.recno <= total && (gone.empty() || !gone[e.recno])) ++*n;
        }
        if (!ok) n.reset();
    }
    invalidateBlock();
    return n;
}

bool Table::lockRecord() {
    return hasRecord() && lockRecord(recno_);
}

// Returns false if someone else holds the lock or the table is read-only. Once the lock is held
// the record is read again, since another user may have committed a change to it just before; the
// caller then edits what is really stored.
bool Table::lockRecord(uint32_t recno) {
    if (isPending(recno)) return true; // nobody else can see it yet
    if (readOnly_) return false;
    if (!locks_->tryLockRecord(recno)) return false;
    refreshRecord(recno);
    return true;
}

void Table::refreshRecord(uint32_t recno) {
    ReadScope scope(*this);
    if (recno > committed_) committedCount(true);
    if (recno == 0 || recno > committed_) return;
    invalidateBlock();
    if (const uint8_t* held = images_.find(recno)) {
        const bool keyed = held[keyedAt()] != 0;
        std::vector<uint8_t> stored(header().recordLength);
        beforeFileRead();
        dbf_->readRecord(recno, stored.data());
        mergeDirty(recno, images_.find(recno), stored.data());
        // Without keys of its own the image differs from the stored record in its mark only.
        setOverlayImage(recno, stored.data(), true, keyed ? -1 : deletedMarkBit());
    }
    if (recno == recno_ && !eof_) positionAt(recno, {});
}

void Table::unlockRecord(uint32_t recno) {
    if (!isPending(recno)) locks_->unlockRecord(recno);
}

void Table::unlockAll() {
    locks_->unlockAllRecords();
}

// ---------------------------------------------------------------------------------------
// index rebuild (pack, zap and structure changes are in table_maintenance.cpp)

void Table::rebuildIndex(const std::vector<idx::TagDef>& defs) {
    if (readOnly_) throw StoreError(ErrorCode::Io, path_, "the table is read-only");
    if (hasChanges())
        throw StoreError(ErrorCode::Transaction, path_, "reindex with uncommitted changes");
    std::vector<ResolvedTag> work = resolveAgainst(header(), defs, path_);
    uint32_t total = dbf_->refreshRecordCount();
    committed_ = total;
    std::vector<idx::TagDef> finalDefs;
    for (const auto& t : work) finalDefs.push_back(t.def);
    idx::IndexBuilder builder(idxPath_, finalDefs);
    addEntries(*dbf_, total, work, builder);
    cursors_.clear();
    idx_.reset();
    builder.build(tableSignature(header(), total));
    idx::Health health = idx::Health::Missing;
    idx_ = idx::IndexFile::open(idxPath_, tableSignature(header(), total), health);
    if (!idx_)
        throw StoreError(ErrorCode::BadIndex, idxPath_, "the rebuilt index file does not open");
    std::string order = orderName_;
    resolveTags();
    orderName_ = order;
    invalidateBlock();
}

std::vector<idx::TagDef> Table::reindexTags() const {
    std::vector<idx::TagDef> tags;
    const KnownTags* known = knownTagsFor(name());
    if (known) {
        tags = catalogTags();
        if (known->keepOthers) {
            for (const auto& t : tagDefs()) {
                bool listed = false;
                for (const auto& k : tags)
                    if (asciiUpper(k.name) == asciiUpper(t.name)) listed = true;
                if (!listed) tags.push_back(t);
            }
        }
    } else {
        tags = tagDefs();
        if (tags.empty()) tags = tagsWithin(header(), idx::IndexFile::tagDefsOf(idxPath_));
    }
    return tags;
}

void Table::reindex() {
    std::vector<idx::TagDef> tags = reindexTags();
    if (tags.empty())
        throw StoreError(ErrorCode::NotFound, idxPath_,
                         "the table has no index tags, so there is nothing to rebuild");
    rebuildIndex(tags);
}

// One pass over the table in large reads validates every record and notes each tag's key per
// record; each tag is then walked once in index order and compared against those keys. An
// index holds the table exactly when it has one entry for every record, each with that
// record's key, in strictly ascending order: no copy of the entries and no sort is needed.
std::vector<std::string> Table::check() {
    ConsistentRead whole(*this);
    std::vector<std::string> problems;
    beforeFileRead();
    const uint32_t total = dbf_->refreshRecordCount();
    committed_ = total;
    const DbfHeader& h = header();
    const uint64_t need = uint64_t(h.headerLength) + uint64_t(total) * h.recordLength;
    uint64_t size = dbf_->file().size();
    if (size < need)
        problems.push_back(path_ + ": the file is shorter than its header says (" +
                           std::to_string(size) + " < " + std::to_string(need) + ")");
    if (idx_) idx_->refresh();

    // Each tag's key of every record as a 64-bit hash, not the key itself, so that the check
    // of a large table holds 8 bytes per record and tag: an entry whose key differs from its
    // record's then passes with a chance of one in 2^64.
    auto keyHash = [](std::string_view k) { return uint64_t(std::hash<std::string_view>{}(k)); };
    std::vector<std::vector<uint64_t>> keys(idx_ ? tags_.size() : 0);
    for (auto& k : keys) k.reserve(total);

    const size_t len = h.recordLength;
    const uint32_t perBlock = uint32_t(std::max<size_t>(1, (size_t(1) << 20) / len));
    std::vector<uint8_t> buf(size_t(std::min(perBlock, std::max(total, 1u))) * len);
    // Text of a single-byte code page decodes whatever its bytes: only the other fields can
    // hold a value that does not read.
    std::vector<int> checked;
    for (size_t f = 0; f < h.fields.size(); ++f)
        if (!h.fields[f].system &&
            !(h.fields[f].type == 'C' && dbf_->codec().codePage().singleByte()))
            checked.push_back(int(f));
    bool validating = problems.empty();
    for (uint32_t first = 1; first <= total && (validating || !keys.empty());) {
        const uint32_t n = std::min(perBlock, total - first + 1);
        dbf_->readRecords(first, n, buf.data());
        for (uint32_t i = 0; i < n; ++i) {
            const uint8_t* rec = buf.data() + size_t(i) * len;
            const uint32_t r = first + i;
            if (validating) {
                if (rec[0] != ' ' && rec[0] != '*')
                    problems.push_back(path_ + ": record " + std::to_string(r) +
                                       " has an invalid deleted mark");
                for (int f : checked) {
                    try {
                        (void)dbf_->codec().get(rec, f, r);
                    } catch (const StoreError& e) {
                        problems.push_back(e.what());
                    }
                }
                validating = problems.empty();
            }
            for (size_t t = 0; t < keys.size(); ++t)
                keys[t].push_back(keyHash(keyOf(tags_[t], rec)));
        }
        first += n;
    }
    if (!idx_) {
        idx::Health health = idx::Health::Missing;
        auto probe = idx::IndexFile::open(idxPath_, tableSignature(header(), total), health);
        if (health != idx::Health::Missing && !probe)
            problems.push_back(idxPath_ + ": the index file is not usable (it will be rebuilt)");
        return problems;
    }
    for (auto& p : idx_->checkStructure()) problems.push_back(idxPath_ + ": " + p);
    if (idx_->signature().recordCount != total)
        problems.push_back(idxPath_ + ": the index was made for " +
                           std::to_string(idx_->signature().recordCount) +
                           " records, the table has " + std::to_string(total));
    idx::IndexFile::UncachedScan scan(*idx_);
    std::vector<bool> seen;
    for (size_t t = 0; t < tags_.size(); ++t) {
        seen.assign(size_t(total) + 1, false);
        const bool descending = tags_[t].def.descending;
        auto c = idx_->cursor(int(t));
        uint64_t entries = 0;
        bool same = true;
        std::string prevKey;
        uint32_t prevRecno = 0;
        for (bool ok = c->first(); ok; ok = c->next()) {
            const idx::Entry& e = c->entry();
            ++entries;
            if (!same) continue;
            if (e.recno < 1 || e.recno > total || seen[e.recno] ||
                keys[t][e.recno - 1] != keyHash(e.key)) {
                same = false;
                continue;
            }
            seen[e.recno] = true;
            if (entries > 1) {
                int cmp = prevKey.compare(e.key);
                if (descending) cmp = -cmp;
                if (cmp > 0 || (cmp == 0 && prevRecno >= e.recno)) same = false;
            }
            prevKey = e.key;
            prevRecno = e.recno;
        }
        if (!same || entries != total)
            problems.push_back(idxPath_ + ": tag " + tags_[t].def.name +
                               " does not match the table (" + std::to_string(entries) +
                               " entries, " + std::to_string(total) + " records)");
    }
    return problems;
}

} // namespace wz::store
