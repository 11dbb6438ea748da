#pragma once
// Byte offsets of the locking protocol that every workstation sharing a table follows. The
// locks are byte ranges of the table file itself, placed far beyond any real file end: a lock
// on a data byte would stop other users from reading it where locks are mandatory (Windows),
// and no table ever grows this large. Every offset fits a signed 64-bit off_t, and network
// file systems carry such offsets unchanged.
//
//   offset                     length   kind        held by
//   kRecordBase + recno        1        exclusive   the editor of record recno (1-based)
//   kOpen                      1        shared      every user that opened the table shared
//                                       exclusive   the one user that opened it exclusive
//   kWrite                     1        exclusive   a commit, from reading the committed state
//                                                   to the end of its journal
//   kApply                     1        exclusive   a commit while it writes into the table
//                                                   (the apply phase after its commit point)
//                                       shared      a reader while it reads the table's file
//   kNumbering                 1        exclusive   a writer from choosing the next serial
//                                                   number of a new record to its commit
//
// Record locks lie below kOpen: recno is at most 2^32 - 1, so kRecordBase + recno < kOpen.
//
// Record locks: taking one re-reads the record (and the record count) from the file, so the
// editor starts from what is stored now; a commit writes only the fields its transaction
// changed, over the record as stored at the commit (read under kWrite).
//
// Readers and the apply phase: a commit takes kApply exclusively on all its tables at once,
// without holding one while it waits for another (so a reader holding several never
// deadlocks with it), writes into them, and lets go before it syncs. A reader holds kApply
// shared from the first read ahead of several records (or of the record count) in one
// navigation call to the end of that call, or through a whole Table::ConsistentRead, so
// what it reads lies wholly before or after any commit. Walks in tag order need no lock:
// the commit writes the index header's change counter odd before its first write into the
// table or index and even after its last, and the walk is repeated when the counter moved.
// A single record is read with one read, as the commit writes it with one write.

#include <cstdint>

namespace wz::store::lock_layout {

inline constexpr uint64_t kRecordBase = 0x7FFF'FFFE'0000'0000ULL;
inline constexpr uint64_t kOpen = 0x7FFF'FFFF'0000'0000ULL;
inline constexpr uint64_t kWrite = kOpen + 1;
inline constexpr uint64_t kApply = kOpen + 2;
inline constexpr uint64_t kNumbering = kOpen + 3;

inline constexpr uint64_t recordOffset(uint32_t recno) {
    return kRecordBase + recno;
}

static_assert(kRecordBase + UINT32_MAX < kOpen, "record locks must not reach the open lock");
static_assert(kNumbering < 0x7FFF'FFFF'FFFF'FFFFULL, "lock offsets must fit a signed off_t");

} // namespace wz::store::lock_layout
