#include "core/store/numbering_lock.h"

#include "core/store/io/file.h"
#include "core/store/io/lock_layout.h"

namespace wz::store {

NumberingLock::NumberingLock(const std::string& tablePath)
    : file_(openFile(tablePath, OpenMode::ReadWrite)) {
    file_->lock(lock_layout::kNumbering, 1, File::LockKind::Exclusive);
}

NumberingLock::~NumberingLock() {
    try {
        file_->unlock(lock_layout::kNumbering, 1);
    } catch (...) {
        // closing the file below lets the lock go as well
    }
}

} // namespace wz::store
