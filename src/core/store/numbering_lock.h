#pragma once
// Serialises the numbering of new records of one table across workstations: whoever holds it
// reads the highest stored number, adds records above it and commits before letting go, so two
// users adding at the same moment never store the same number. Blocking: the holder keeps it
// only for one save. It is a lock of its own open file, so two holders in one process exclude
// each other too.
#include <memory>
#include <string>

namespace wz::store {

class File;

class NumberingLock {
public:
    explicit NumberingLock(const std::string& tablePath);
    ~NumberingLock();
    NumberingLock(const NumberingLock&) = delete;
    NumberingLock& operator=(const NumberingLock&) = delete;

private:
    std::unique_ptr<File> file_;
};

} // namespace wz::store
