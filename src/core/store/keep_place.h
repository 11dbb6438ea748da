#pragma once
// Puts a table back in its order and on its record when a look elsewhere is done, however the
// look ends.
#include "core/store/table.h"

#include <cstdint>
#include <string>

namespace wz::store {

class KeepPlace {
public:
    explicit KeepPlace(Table& t) : t_(t), order_(t.order()), recno_(t.recno()) {}
    ~KeepPlace() {
        try {
            if (t_.order() != order_) t_.setOrder(order_);
            if (recno_ != 0) t_.goTo(recno_);
        } catch (...) {
            // A failure while leaving is the failure already under way, or the next read's.
        }
    }
    KeepPlace(const KeepPlace&) = delete;
    KeepPlace& operator=(const KeepPlace&) = delete;

private:
    Table& t_;
    std::string order_;
    uint32_t recno_;
};

} // namespace wz::store
