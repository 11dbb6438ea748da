#pragma once
// The command line and the output that every benchmark program shares:
//   PROGRAM [WORKLOAD...] --n N --dir DIR [--seed S]
// Each workload prints one line "WORKLOAD N SECONDS"; without workloads a program runs all of
// its own, in the order given.
#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace wz::bench {

struct BenchOptions {
    std::vector<std::string> workloads;
    uint64_t n = 1000000;
    std::string dir;
    uint64_t seed = 1;
};

// Parses the command line; prints usage and exits with status 2 on a bad one.
BenchOptions parseBenchOptions(int argc, char** argv,
                               std::initializer_list<std::string_view> workloads);

// For the programs that take their sizes by position: PROGRAM [SIZE...]. Returns one size for
// each default, the given ones first. --help prints the usage and exits with status 0; a size
// that is not a whole number of at least 1, or one too many, prints it and exits with 2.
std::vector<uint64_t> parseSizes(int argc, char** argv, std::string_view usage,
                                 std::initializer_list<uint64_t> defaults);

void printResult(std::string_view workload, uint64_t n, double seconds);

// A scan's checksum goes to stderr, so runs can be compared without disturbing the results.
void printChecksum(std::string_view what, int64_t value);

// The peak memory of the job alone, without the building of its data before it: the kernel's
// high-water mark of the process is reset before the job and read after it (stderr:
// "WORKLOAD peak N MB").
void resetPeakMemory();
long peakMemoryMb(); // -1 when the kernel does not tell
void printPeakMemory(std::string_view workload);

class Stopwatch {
public:
    Stopwatch() : start_(std::chrono::steady_clock::now()) {}
    double seconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

private:
    std::chrono::steady_clock::time_point start_;
};

// Keeps the optimizer from dropping work whose result is otherwise unused.
template <typename T> void keep(const T& value) {
    asm volatile("" : : "g"(&value) : "memory");
}

} // namespace wz::bench
