#pragma once
// Today's date and the time of day. Periods, closes and backup folders depend on the date, so
// every rule takes it from a Clock that tests set.
#include "core/rules/date.h"

namespace wz::core {

struct TimeOfDay {
    int hour = 0;
    int minute = 0;
    int second = 0;
    friend bool operator==(const TimeOfDay&, const TimeOfDay&) = default;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual Date today() const = 0;
    virtual TimeOfDay now() const = 0;
};

// Local time of the machine.
class SystemClock : public Clock {
public:
    Date today() const override;
    TimeOfDay now() const override;
};

// A clock that stands still where it is set.
class FixedClock : public Clock {
public:
    explicit FixedClock(Date day, TimeOfDay time = {}) : day_(day), time_(time) {}
    void set(Date day, TimeOfDay time = {}) {
        day_ = day;
        time_ = time;
    }
    Date today() const override { return day_; }
    TimeOfDay now() const override { return time_; }

private:
    Date day_;
    TimeOfDay time_;
};

} // namespace wz::core
