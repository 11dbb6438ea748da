/*
 * Reads the system time afresh on each call, so today() and now() taken around midnight can belong
 * to different days.
 */
#include "core/platform/clock.h"

#include <ctime>

namespace wz::core {

namespace {

std::tm localNow() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

} // namespace

Date SystemClock::today() const {
    const std::tm tm = localNow();
    // tm counts years from 1900 and months from 0.
    return Date(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

TimeOfDay SystemClock::now() const {
    const std::tm tm = localNow();
    return {tm.tm_hour, tm.tm_min, tm.tm_sec};
}

} // namespace wz::core
