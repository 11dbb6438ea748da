/*
 * Each lock is one byte of the table file, and the members remember which bytes are held, so
 * asking again for a held lock or releasing one not held makes no file call. Taking a lock changes
 * the member only after the file call has succeeded, so a false result or an exception never
 * counts as held.
 */
#include "core/store/io/table_locks.h"

#include "core/store/io/lock_layout.h"
#include "core/store/store_error.h"

namespace wz::store {

using namespace lock_layout;

TableLocks::TableLocks(File& dbf) : file_(dbf) {}

TableLocks::~TableLocks() {
    // Closing the file drops the locks anyway; releasing here keeps a handle that outlives
    // its TableLocks from blocking others.
    try {
        unlockAllRecords();
        unlockApply();
        if (write_) unlockWrite();
        releaseOpen();
    } catch (const StoreError&) {
    }
}

bool TableLocks::acquireOpen(bool exclusive) {
    const Open want = exclusive ? Open::Exclusive : Open::Shared;
    if (open_ == want) return true;
    if (!file_.tryLock(kOpen, 1, exclusive ? File::LockKind::Exclusive : File::LockKind::Shared))
        return false;
    open_ = want;
    return true;
}

void TableLocks::releaseOpen() {
    if (open_ == Open::None) return;
    file_.unlock(kOpen, 1);
    open_ = Open::None;
}

bool TableLocks::tryLockRecord(uint32_t recno) {
    if (recno == 0)
        throw StoreError(ErrorCode::Usage, file_.path(), "record number 0 cannot be locked");
    if (holdsRecord(recno)) return true;
    if (!file_.tryLock(recordOffset(recno), 1, File::LockKind::Exclusive)) return false;
    // The set does not count requests: a record locked twice is released by one unlockRecord.
    records_.insert(recno);
    return true;
}

void TableLocks::unlockRecord(uint32_t recno) {
    // recno is a copy, so unlockAllRecords may pass *records_.begin() although this erase destroys
    // that element.
    if (records_.erase(recno) == 0) return;
    file_.unlock(recordOffset(recno), 1);
}

void TableLocks::unlockAllRecords() {
    while (!records_.empty()) unlockRecord(*records_.begin());
}

void TableLocks::lockWrite() {
    if (write_) return;
    file_.lock(kWrite, 1, File::LockKind::Exclusive);
    write_ = true;
}

void TableLocks::unlockWrite() {
    if (!write_) return;
    file_.unlock(kWrite, 1);
    write_ = false;
}

void TableLocks::lockApplyShared() {
    // A held exclusive lock is enough for reading and is not weakened to shared.
    if (apply_ != Apply::None) return;
    file_.lock(kApply, 1, File::LockKind::Shared);
    apply_ = Apply::Shared;
}

bool TableLocks::tryLockApplyExclusive() {
    if (apply_ == Apply::Exclusive) return true;
    // After a false return the earlier shared lock is gone too.
    unlockApply();
    if (!file_.tryLock(kApply, 1, File::LockKind::Exclusive)) return false;
    apply_ = Apply::Exclusive;
    return true;
}

void TableLocks::lockApplyExclusive() {
    if (apply_ == Apply::Exclusive) return;
    // Two holders of the shared lock that both waited here without letting go would block each
    // other forever.
    unlockApply();
    file_.lock(kApply, 1, File::LockKind::Exclusive);
    apply_ = Apply::Exclusive;
}

void TableLocks::unlockApply() {
    if (apply_ == Apply::None) return;
    file_.unlock(kApply, 1);
    apply_ = Apply::None;
}

} // namespace wz::store
