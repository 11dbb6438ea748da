/*
 * Opens tables under upper-case aliases and runs nested transactions over them. Before a record
 * changes or is appended, noteWrite or noteAppend puts what is needed to undo it on the innermost
 * level. rollback plays that list backwards, while commit of an inner level hands it to the level
 * outside. Only the outermost commit reaches the files: it takes the write locks of the changed
 * tables, replays journals left behind, and writes through a new journal while TableApplyGate
 * keeps readers out. An error with code Committed means the transaction holds in spite of it.
 */
#include "core/store/session.h"

#include "core/store/io/ascii.h"
#include "core/store/io/commit_spill.h"
#include "core/store/io/journal.h"
#include "core/store/tag_catalog.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace wz::store {
namespace {

std::string directoryOf(const std::string& path) {
    std::filesystem::path p(path);
    std::string dir = p.parent_path().string();
    // A bare name such as items.dbf has no parent path, so its directory is the current one.
    return dir.empty() ? std::string(".") : dir;
}

} // namespace

Session::Session() = default;

Session::~Session() {
    try {
        rollbackAll();
    } catch (...) {
        // a failing rollback must not stop the tables from being closed
    }
    // The tables were handed this session when they were built, so they go while its other members
    // still exist.
    tables_.clear();
}

std::string Session::resolve(std::string_view file) const {
    std::string name(file);
    bool hasDir = name.find('/') != std::string::npos || name.find('\\') != std::string::npos;
    if (hasDir) {
        // Both kinds of separator are accepted: DATA\ITEMS is looked for as DATA/ITEMS.dbf, while
        // a name with an extension keeps it.
        for (char& c : name)
            if (c == '\\') c = '/';
        std::string withExt = name;
        if (std::filesystem::path(withExt).extension().empty()) withExt += ".dbf";
        if (auto found = findFile(withExt)) return *found;
        throw StoreError(ErrorCode::NotFound, withExt, "the table does not exist");
    }
    if (auto found = searchPath_.find(name)) return *found;
    throw StoreError(ErrorCode::NotFound, name, "the table is not found on the search path");
}

void Session::recoverDirectoryOnce(const std::string& dir) {
    recoverDirectory(dir);
}

Table& Session::open(std::string_view file, const OpenOptions& options) {
    std::string path = resolve(file);
    // Comes before the table is opened, so that it does not read files a killed commit left half
    // written.
    recoverDirectoryOnce(directoryOf(path));
    std::unique_ptr<Table> t(new Table(*this, path, options));
    std::string key = t->alias();
    // The alias is asked of the built table, so the clash shows only now; the throw destroys the
    // new table and leaves the open one as it was.
    if (tables_.count(key))
        throw StoreError(ErrorCode::Usage, path, "alias " + key + " is already in use");
    Table& ref = *t;
    tables_[key] = std::move(t);
    selected_ = key;
    return ref;
}

std::string Session::kinyit(std::string_view file, std::string_view alias, std::string_view order,
                            bool exclusive) {
    OpenOptions o;
    o.alias = alias.empty() ? asciiUpper(tableNameOf(file)) : asciiUpper(alias);
    // The empty answer adds nothing to the caller's list, so a later becsuk does not close a table
    // that somebody else had opened.
    if (find(o.alias)) return {};
    o.order = std::string(order);
    o.exclusive = exclusive;
    Table& t = open(file, o);
    // The trailing comma lets callers join the answers: ITEMS, and STOCK, make the list
    // ITEMS,STOCK, that becsuk takes.
    return t.alias() + ",";
}

bool Session::becsuk(std::string_view list) {
    size_t start = 0;
    while (start < list.size()) {
        size_t comma = list.find(',', start);
        std::string_view entry = list.substr(
            start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        while (!entry.empty() && entry.front() == ' ') entry.remove_prefix(1);
        while (!entry.empty() && entry.back() == ' ') entry.remove_suffix(1);
        // An empty entry ends the walk: in A,,B only A is closed.
        if (entry.empty()) break;
        // Names no longer open are skipped. A table with uncommitted changes makes close throw,
        // and the rest of the list stays open.
        if (find(entry)) close(entry);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return true;
}

Table* Session::find(std::string_view alias) {
    auto it = tables_.find(asciiUpper(alias));
    return it == tables_.end() ? nullptr : it->second.get();
}

Table& Session::table(std::string_view alias) {
    if (Table* t = find(alias)) return *t;
    throw StoreError(ErrorCode::NotFound, std::string(alias), "no table is open under this alias");
}

void Session::close(std::string_view alias) {
    auto it = tables_.find(asciiUpper(alias));
    if (it == tables_.end()) return;
    if (it->second->hasChanges())
        throw StoreError(ErrorCode::Transaction, it->second->path(),
                         "the table has uncommitted changes and cannot be closed");
    // The levels hold plain pointers to the table; left in place, they would dangle and a later
    // rollback would follow them.
    for (auto& level : levels_) {
        Table* t = it->second.get();
        std::erase_if(level.undo, [t](const Undo& u) { return u.table == t; });
        std::erase_if(level.saved, [t](const auto& p) { return p.first == t; });
        level.pendingAtStart.erase(t);
    }
    if (selected_ == it->first) selected_.clear();
    tables_.erase(it);
}

void Session::closeAll() {
    // Works on a copy of the names, since close erases from the map being listed.
    std::vector<std::string> names = aliases();
    for (const auto& n : names) close(n);
}

std::vector<std::string> Session::aliases() const {
    std::vector<std::string> out;
    for (const auto& [k, v] : tables_) out.push_back(k);
    return out;
}

void Session::select(std::string_view alias) {
    if (!find(alias))
        throw StoreError(ErrorCode::NotFound, std::string(alias),
                         "no table is open under this alias");
    selected_ = asciiUpper(alias);
}

Table* Session::selected() {
    return selected_.empty() ? nullptr : find(selected_);
}

// ---------------------------------------------------------------------------------------
// transactions

void Session::begin() {
    levels_.emplace_back();
    // Serials are not reused, so a level number remembered in a table or an image cannot match a
    // later level by chance.
    levels_.back().serial = ++levelSerial_;
}

// Must be called before the record changes, because it copies the present image as the state to go
// back to.
void Session::noteWrite(Table& table, uint32_t recno) {
    if (levels_.empty())
        throw StoreError(ErrorCode::Transaction, table.path(), "a write outside a transaction");
    Level& level = levels_.back();
    // Pending numbers count up from kPendingBase. If 3 records were pending when this level first
    // appended, kPendingBase + 3 belongs to an outer level and needs an image, while kPendingBase
    // + 4 is this level's own and does not.
    if (table.isPending(recno)) {
        // Appended at this level: rolling the level back removes it anyway. The table keeps
        // the answer for the level it last appended at, a row of field writes asks it often.
        if (table.appendLevel_ == level.serial && recno - kPendingBase > table.appendLevelStart_)
            return;
        auto it = level.pendingAtStart.find(&table);
        if (it != level.pendingAtStart.end() && recno - kPendingBase > it->second) return;
    }
    if (!table.isPending(recno)) {
        if (!table.hasImage(recno)) {
            // No level holds this record yet (each one that did keeps an image of it), so it
            // needs no entry in the saved set either: a purge of millions of records keeps
            // four bytes of each here.
            if (!level.undo.empty() && level.undo.back().kind == Undo::Kind::Fresh &&
                level.undo.back().table == &table) {
                level.undo.back().recnos.push_back(recno);
                return;
            }
            Undo u;
            u.table = &table;
            u.kind = Undo::Kind::Fresh;
            u.recnos.push_back(recno);
            level.undo.push_back(std::move(u));
            return;
        }
        if (table.imageLevel(recno) == level.serial) return; // this level's Fresh undoes it
    }
    // Only the first write to a record at this level keeps an image; later ones would save a state
    // the level itself made.
    if (!level.saved.insert({&table, recno}).second) return;
    Undo u;
    u.table = &table;
    u.kind = Undo::Kind::Image;
    u.recno = recno;
    u.hadImage = true;
    u.previous = table.currentImageCopy(recno);
    u.previousDirty = table.dirtyOf(recno);
    level.undo.push_back(std::move(u));
}

void Session::noteAppend(Table& table) {
    if (levels_.empty())
        throw StoreError(ErrorCode::Transaction, table.path(), "a write outside a transaction");
    Level& level = levels_.back();
    // Holds the count from before this level's first append, so the call must come before the
    // table counts the new record. try_emplace leaves that first count alone on later appends.
    auto [at, added] = level.pendingAtStart.try_emplace(&table, table.pendingCount_);
    table.appendLevel_ = level.serial;
    table.appendLevelStart_ = at->second;
    (void)added;
    if (!level.undo.empty() && level.undo.back().kind == Undo::Kind::Append &&
        level.undo.back().table == &table) {
        // Appends in a row to one table share an entry: 1000 of them are one Undo with count 1000.
        ++level.undo.back().count;
        return;
    }
    Undo u;
    u.table = &table;
    u.kind = Undo::Kind::Append;
    u.count = 1;
    level.undo.push_back(std::move(u));
}

void Session::rollback() {
    if (levels_.empty())
        throw StoreError(ErrorCode::Transaction, {}, "rollback without a transaction");
    Level level = std::move(levels_.back());
    levels_.pop_back();
    std::set<Table*> touched;
    // Newest first, so where a record was saved more than once the oldest state is put back last,
    // and appended records come off the end.
    for (auto it = level.undo.rbegin(); it != level.undo.rend(); ++it) {
        Table& t = *it->table;
        touched.insert(&t);
        if (it->kind == Undo::Kind::Append) {
            for (uint32_t i = 0; i < it->count; ++i) t.popPending();
        } else if (it->kind == Undo::Kind::Fresh) {
            // No image means the record shows its committed state again.
            for (auto r = it->recnos.rbegin(); r != it->recnos.rend(); ++r)
                t.setOverlayImage(*r, nullptr, false);
        } else {
            t.setOverlayImage(it->recno, it->previous.data(), it->hadImage);
            if (it->hadImage) t.restoreDirty(it->recno, it->previousDirty);
        }
    }
    // The current record may have been one of those just taken away; a table standing on such a
    // record goes to end of file, the others read their record anew.
    for (Table* t : touched) {
        Table::ReadScope scope(*t);
        t->invalidateBlock();
        if (t->recno_ != 0 && !t->eof_ && t->exists(t->recno_))
            t->positionAt(t->recno_, {});
        else if (t->recno_ != 0)
            t->setEof();
    }
}

void Session::rollbackAll() {
    while (!levels_.empty()) rollback();
}

void Session::commit() {
    if (levels_.empty())
        throw StoreError(ErrorCode::Transaction, {}, "commit without a transaction");
    if (levels_.size() > 1) {
        Level inner = std::move(levels_.back());
        levels_.pop_back();
        Level& outer = levels_.back();
        // The entries join the outer list in the order they were made, which the backwards walk in
        // rollback relies on.
        for (auto& u : inner.undo) {
            if (u.kind == Undo::Kind::Fresh) {
                // Now the outer level's to undo.
                for (uint32_t r : u.recnos) u.table->setImageLevel(r, outer.serial);
                if (!outer.undo.empty() && outer.undo.back().kind == Undo::Kind::Fresh &&
                    outer.undo.back().table == u.table) {
                    auto& into = outer.undo.back().recnos;
                    into.insert(into.end(), u.recnos.begin(), u.recnos.end());
                    continue;
                }
                outer.undo.push_back(std::move(u));
                continue;
            }
            // If the outer level changed a value from 5 to 7 and the inner one from 7 to 9, the
            // outer rollback goes to 5, and the inner image with 7 is not needed.
            if (u.kind == Undo::Kind::Image &&
                ((!u.table->isPending(u.recno) && u.table->imageLevel(u.recno) == outer.serial) ||
                 !outer.saved.insert({u.table, u.recno}).second))
                continue; // the outer level already undoes it, to an older state
            if (u.kind == Undo::Kind::Append && !outer.undo.empty() &&
                outer.undo.back().kind == Undo::Kind::Append &&
                outer.undo.back().table == u.table) {
                outer.undo.back().count += u.count;
                continue;
            }
            outer.undo.push_back(std::move(u));
        }
        // Where the outer level has a count of its own it stays, being the earlier one; otherwise
        // it had appended nothing, and the inner count is right for it too.
        for (auto& [t, n] : inner.pendingAtStart) outer.pendingAtStart.try_emplace(t, n);
        return;
    }
    try {
        commitOutermost();
    } catch (const StoreError& e) {
        // Past the commit point there is nothing left to roll back, so the level goes although the
        // error is passed on. After other errors it stays open, for the caller to roll back or
        // commit again.
        if (e.code() == ErrorCode::Committed) levels_.pop_back();
        throw;
    }
    levels_.pop_back();
}

namespace {

// Keeps the readers of the committed tables out while the commit writes into them: the apply
// lock of every table at once, never one held while waiting for another.
class TableApplyGate final : public ApplyGate {
public:
    // Keeps a reference to the list, which must outlive the gate.
    explicit TableApplyGate(const std::vector<TableLocks*>& locks) : locks_(locks) {}
    void enter() override {
        // With tables A, B, C and a reader on B: A is taken, B refuses, A is let go, B is waited
        // for and let go, and the round starts again at A.
        for (;;) {
            size_t busy = locks_.size();
            for (size_t i = 0; i < locks_.size(); ++i)
                if (!locks_[i]->tryLockApplyExclusive()) {
                    busy = i;
                    break;
                }
            if (busy == locks_.size()) return;
            leave();
            // Wait for that reader without holding any other table, then try all again.
            locks_[busy]->lockApplyExclusive();
            locks_[busy]->unlockApply();
        }
    }
    void leave() noexcept override {
        for (TableLocks* l : locks_) {
            try {
                l->unlockApply();
            } catch (const StoreError&) {
                // the lock goes with the file at the latest
            }
        }
    }

private:
    const std::vector<TableLocks*>& locks_;
};

} // namespace

void Session::commitOutermost() {
    std::vector<Table*> touched;
    for (auto& [k, t] : tables_)
        if (t->hasChanges()) touched.push_back(t.get());
    // A transaction that changed nothing takes no lock and writes no journal.
    if (touched.empty()) return;
    // A fixed order of taking the write locks keeps two committing workstations from
    // waiting for each other.
    std::sort(touched.begin(), touched.end(),
              [](const Table* a, const Table* b) { return a->path() < b->path(); });
    // Counts the locks actually taken, so that when the third table fails the handler releases
    // only the first two.
    size_t locked = 0;
    try {
        for (Table* t : touched) {
            if (t->readOnly()) throw StoreError(ErrorCode::Io, t->path(), "the table is read-only");
            t->locks_->lockWrite();
            ++locked;
        }
        // The journal goes to the directory of the first table in path order; the other
        // directories are collected without repeats.
        std::string journalDir = directoryOf(touched.front()->path());
        std::vector<std::string> otherDirs;
        for (Table* t : touched) {
            std::string d = directoryOf(t->path());
            if (d != journalDir &&
                std::find(otherDirs.begin(), otherDirs.end(), d) == otherDirs.end())
                otherDirs.push_back(d);
        }
        // A writer that died after its commit point while this session had the tables open
        // left a journal nobody has replayed yet: replay it now, under the write locks, so it
        // can never be replayed later over this commit.
        recoverDirectory(journalDir);
        for (const auto& d : otherDirs) recoverDirectory(d);
        CommitSpill spill(spillThreshold_);
        std::vector<JournalOp> ops;
        for (Table* t : touched) t->prepareCommit(ops, spill);
        std::vector<TableLocks*> applyLocks;
        for (Table* t : touched) {
            // A consistent read of this session gives way for the commit's own writes.
            t->readLocked_ = false;
            applyLocks.push_back(t->locks_.get());
        }
        TableApplyGate gate(applyLocks);
        try {
            commitWithJournal(journalDir, otherDirs, ops, hooks_, &gate);
        } catch (const StoreError& e) {
            // Before the commit point the error goes out as it is, and commit() leaves the level
            // open with its changes.
            if (e.code() != ErrorCode::Committed) throw;
            // Past the commit point: the transaction holds. Finish it now if the files let
            // us (readers kept out as during the commit), else the next recovery does.
            try {
                gate.enter();
                recoverDirectory(journalDir);
                for (const auto& d : otherDirs) recoverDirectory(d);
            } catch (const StoreError&) {
            }
            // Runs whether or not the recovery succeeded, so readers are not kept out any longer.
            gate.leave();
            // The changes now belong to the files or to the journal, so the tables must not hold
            // them as uncommitted any more.
            for (Table* t : touched) t->dropCommitted();
            throw;
        }
        try {
            for (Table* t : touched) t->finishCommit();
        } catch (const StoreError& e) {
            // The files are already written when finishCommit runs, so its failure is reported as
            // Committed; under another code the caller would take the transaction for still open.
            for (Table* t : touched) t->dropCommitted();
            throw StoreError(ErrorCode::Committed, e.file(),
                             std::string(e.what()) + " (" + kCommittedNote + ")");
        }
    } catch (...) {
        for (size_t i = 0; i < locked; ++i) touched[i]->locks_->unlockWrite();
        throw;
    }
    for (Table* t : touched) t->locks_->unlockWrite();
}

void Session::setSpillThreshold(size_t bytes) {
    spillThreshold_ = bytes;
    for (auto& [alias, t] : tables_) {
        t->pending_.setSpillThreshold(bytes);
        t->images_.setSpillThreshold(bytes);
        // A threshold of 64 MB gives a tag 8 MB. Setting it moves nothing by itself: the overlay
        // compares its size with the budget when it next takes in a new entry.
        for (auto& tag : t->tags_) tag.overlay.setMemoryBudget(OverlayKeys::budgetFor(bytes));
    }
}

void Session::createTable(const std::string& path, const std::vector<FieldSpec>& fields,
                          const std::vector<idx::TagDef>& tags) {
    createDbf(path, fields);
    std::string cdx = companionPath(path, ".cdx");
    std::error_code ec;
    // An index left from an earlier table of this name would not match the new, empty one. The
    // error code is ignored, so a missing index file is no failure.
    std::filesystem::remove(cdx, ec);
    if (tags.empty()) return;
    // A session of its own keeps the exclusive open away from the caller's aliases and
    // transactions; the table is closed when it goes out of scope.
    Session s;
    OpenOptions o;
    o.exclusive = true;
    Table& t = s.open(path, o);
    t.rebuildIndex(tags);
}

} // namespace wz::store
