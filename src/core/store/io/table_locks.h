#pragma once
// The locks one user holds on one table, over the byte ranges of lock_layout.h. Locks of
// another user are reported (false), never waited for, except the short write lock.
//
// The File must be open for writing: exclusive byte-range locks need a writable handle. The
// locks belong to that open file, so two TableLocks over two handles conflict even inside one
// process, and all of them vanish when the file is closed or its process dies.
#include "core/store/io/file.h"

#include <cstdint>
#include <set>

namespace wz::store {

class TableLocks {
public:
    explicit TableLocks(File& dbf);
    ~TableLocks();
    TableLocks(const TableLocks&) = delete;
    TableLocks& operator=(const TableLocks&) = delete;

    // Non-blocking; false when another user holds a conflicting open (any user against an
    // exclusive request, an exclusive user against a shared one). A held open may be changed
    // from shared to exclusive (false leaves the shared one held) or back.
    bool acquireOpen(bool exclusive);
    void releaseOpen();
    bool holdsOpen() const { return open_ != Open::None; }
    bool holdsExclusive() const { return open_ == Open::Exclusive; }

    // Non-blocking and never retried: false when another user holds the record. Several
    // records may be held at once; locking a record already held is true.
    bool tryLockRecord(uint32_t recno);
    void unlockRecord(uint32_t recno);
    bool holdsRecord(uint32_t recno) const { return records_.count(recno) != 0; }
    const std::set<uint32_t>& heldRecords() const { return records_; }
    void unlockAllRecords();

    // Blocking: a commit writes for a short time only, so waiting is the right answer.
    void lockWrite();
    void unlockWrite();
    bool holdsWrite() const { return write_; }

    // The apply lock (see lock_layout.h): shared for a reader (blocking: the apply phase is
    // short), exclusive for a commit's apply phase. A held shared lock is given up before an
    // exclusive one is sought.
    void lockApplyShared();
    bool tryLockApplyExclusive();
    void lockApplyExclusive();
    void unlockApply();
    bool holdsApply() const { return apply_ != Apply::None; }

private:
    enum class Open { None, Shared, Exclusive };
    enum class Apply { None, Shared, Exclusive };
    File& file_;
    Open open_ = Open::None;
    bool write_ = false;
    Apply apply_ = Apply::None;
    std::set<uint32_t> records_;
};

} // namespace wz::store
