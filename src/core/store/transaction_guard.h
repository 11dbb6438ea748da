#pragma once
// A transaction level as an object: it begins one level when made and rolls back exactly that
// level (with whatever was left open inside it) unless it was committed, so a failure half way
// leaves the tables as they were without touching a level its caller opened.
#include "core/store/session.h"

namespace wz::store {

class TransactionGuard {
public:
    explicit TransactionGuard(Session& session);
    ~TransactionGuard();
    TransactionGuard(const TransactionGuard&) = delete;
    TransactionGuard& operator=(const TransactionGuard&) = delete;

    // Commits the guard's level (into the caller's level when there is one). A level opened
    // inside it and still open is a broken nesting: StoreError(Transaction), nothing committed.
    void commit();
    // Rolls the guard's level back now; the destructor then has nothing left to do.
    void rollback();
    bool active() const { return active_; }

private:
    Session& session_;
    int level_ = 0; // the session's level this guard opened
    bool active_ = true;
};

} // namespace wz::store
