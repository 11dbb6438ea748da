#pragma once
// A small generator whose sequence is fixed by the seed on every platform and library (the
// standard distributions are not), so a seed always gives the same demo data.
#include <cstdint>
#include <string>
#include <vector>

namespace wz::core::demo {

class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t next() { // splitmix64
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // lo..hi inclusive.
    int64_t between(int64_t lo, int64_t hi) { return lo + int64_t(next() % uint64_t(hi - lo + 1)); }
    bool chance(int percent) { return between(1, 100) <= percent; }
    template <class T> const T& pick(const std::vector<T>& items) {
        return items[size_t(between(0, int64_t(items.size()) - 1))];
    }

private:
    uint64_t state_;
};

} // namespace wz::core::demo
