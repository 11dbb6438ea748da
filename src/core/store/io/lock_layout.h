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
//   kWrite                     1        exclusive   a commit while it writes the table
//
// Record locks lie below kOpen: recno is at most 2^32 - 1, so kRecordBase + recno < kOpen.
#include <cstdint>

namespace wz::store::lock_layout {

inline constexpr uint64_t kRecordBase = 0x7FFF'FFFE'0000'0000ULL;
inline constexpr uint64_t kOpen = 0x7FFF'FFFF'0000'0000ULL;
inline constexpr uint64_t kWrite = kOpen + 1;

inline constexpr uint64_t recordOffset(uint32_t recno) {
    return kRecordBase + recno;
}

static_assert(kRecordBase + UINT32_MAX < kOpen, "record locks must not reach the open lock");
static_assert(kWrite < 0x7FFF'FFFF'FFFF'FFFFULL, "lock offsets must fit a signed off_t");

} // namespace wz::store::lock_layout
