#include "core/store/numbering_lock.h"

#include "core/store/io/file.h"
#include "core/store/io/journal.h"
#include "core/store/io/lock_layout.h"
#include "core/store/session.h"
#include "core/store/transaction_guard.h"

#include <filesystem>

namespace wz::store {

NumberingLock::NumberingLock(const std::string& tablePath)
    : file_(openFile(tablePath, OpenMode::ReadWrite)) {
    file_->lock(lock_layout::kNumbering, 1, File::LockKind::Exclusive);
    // A live commit is waited for, a dead one finished (or discarded before its commit point).
    const std::string dir = std::filesystem::path(tablePath).parent_path().string();
    recoverDirectory(dir.empty() ? std::string(".") : dir);
}

NumberingLock::~NumberingLock() {
    try {
        file_->unlock(lock_layout::kNumbering, 1);
    } catch (...) {
        // closing the file below lets the lock go as well
    }
}

void commitNumbered(Session& session, Table& table, const std::function<void()>& write) {
    NumberingLock lock(table.path());
    TransactionGuard level(session);
    write();
    level.commit();
    while (session.inTransaction()) session.commit();
}

} // namespace wz::store
