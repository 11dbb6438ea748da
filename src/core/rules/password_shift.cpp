/*
 * Shifts each printable sign by an amount from a key-seeded number stream, and shifts it back with
 * the same key. Both directions share one routine and differ only in sign. Changing a constant
 * here makes stored passwords unreadable.
 */
#include "core/rules/password_shift.h"

#include "core/rules/text.h"

#include <cstdint>

namespace wz::core {

namespace {

constexpr int kFirst = 0x21, kSpan = 94; // the printable signs without the blank

uint64_t splitmix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::string shift(std::string_view text, std::string_view key, int direction) {
    uint64_t seed = 0xCBF29CE484222325ull; // FNV-1a of the key seeds the stream
    for (char c : key) seed = (seed ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
    std::string out(text);
    for (char& c : out) {
        // Drawn even for characters that are skipped, so the stream stays in step with the
        // position both ways.
        const int k = int(splitmix(seed) % kSpan);
        const int v = static_cast<unsigned char>(c);
        if (v < kFirst || v >= kFirst + kSpan) continue; // blanks and accented letters stay
        // The second modulo handles negative steps: "!" moved back by 5 gives -5, then 89, which
        // is "z".
        c = char(kFirst + ((v - kFirst + direction * k) % kSpan + kSpan) % kSpan);
    }
    return out;
}

} // namespace

std::string protectPassword(std::string_view clear, std::string_view key) {
    return shift(trimRight(clear), key, 1);
}

std::string unprotectPassword(std::string_view stored, std::string_view key) {
    return shift(trimRight(stored), key, -1);
}

} // namespace wz::core
