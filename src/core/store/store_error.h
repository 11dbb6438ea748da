#pragma once
// Every failure of the table store is a StoreError: a code the caller can act on, the file it
// concerns and a message that names the problem. The global error handler shows all three.
// Only the store and file I/O throw it (the policy is in core/error/error.h).
#include "core/error/error.h"

#include <string>

namespace wz::store {

enum class ErrorCode {
    Io = 1,       // the operating system refused a read, write, open, rename ...
    NotFound,     // a table, memo or field that is not there
    BadHeader,    // a table header that contradicts itself or the file
    BadField,     // a broken field descriptor
    BadValue,     // garbage in a stored value (number, date ...)
    BadIndex,     // an index file that is damaged or of a foreign format
    CodePage,     // a text the table's code page cannot hold
    InUse,        // shared / exclusive conflict with another user of the table
    Locked,       // a record lock held by someone else
    Transaction,  // misuse of begin / commit / rollback
    Usage,        // a call that does not fit the table (wrong type, no such tag ...)
    ValueTooWide, // a value that does not fit its field
    Committed,    // a commit that failed after its commit point: it holds, and recovery
                  // finishes writing it; the session has forgotten the transaction
};

class StoreError : public core::Error {
public:
    StoreError(ErrorCode code, std::string file, const std::string& message)
        : core::Error(std::move(file), message), code_(code) {}
    ErrorCode code() const noexcept { return code_; }

private:
    ErrorCode code_;
};

} // namespace wz::store
