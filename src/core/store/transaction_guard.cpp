#include "core/store/transaction_guard.h"

namespace wz::store {

TransactionGuard::TransactionGuard(Session& session) : session_(session) {
    session_.begin();
    level_ = session_.level();
}

TransactionGuard::~TransactionGuard() {
    try {
        if (active_) rollback();
    } catch (...) {
        // It runs while a failure unwinds; the session rolls back what is left when it ends.
    }
}

void TransactionGuard::commit() {
    if (!active_) throw StoreError(ErrorCode::Transaction, {}, "the transaction has ended");
    if (session_.level() != level_)
        throw StoreError(ErrorCode::Transaction, {},
                         "an inner transaction is still open at the commit");
    session_.commit();
    active_ = false;
}

void TransactionGuard::rollback() {
    if (!active_) return;
    active_ = false;
    while (session_.level() >= level_) session_.rollback();
}

} // namespace wz::store
