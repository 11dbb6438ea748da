#pragma once
// Serialises the numbering of new records of one table across workstations: whoever holds it
// reads the highest stored number, adds records above it and commits before letting go, so two
// users adding at the same moment never store the same number. Blocking: the holder keeps it
// only for one save. It is a lock of its own open file, so two holders in one process exclude
// each other too.
#include <functional>
#include <memory>
#include <string>

namespace wz::store {

class File;
class Session;
class Table;

class NumberingLock {
public:
    // Once the lock is had, every commit of the table's directory that passed its commit point
    // is finished: a holder killed there let the lock go with its records not yet written, and
    // the next holder must see them before it reads the highest number.
    explicit NumberingLock(const std::string& tablePath);
    ~NumberingLock();
    NumberingLock(const NumberingLock&) = delete;
    NumberingLock& operator=(const NumberingLock&) = delete;

private:
    std::unique_ptr<File> file_;
};

// Runs `write` in a transaction level of its own and then commits the session's whole
// transaction (the caller's open levels too), all under the numbering lock of `table`: what is
// numbered, or looked for and added, under it is stored before anybody else can look. A
// failure of `write` rolls its own level back; a failing commit leaves the transaction open.
void commitNumbered(Session& session, Table& table, const std::function<void()>& write);

} // namespace wz::store
