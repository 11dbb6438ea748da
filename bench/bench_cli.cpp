/*
 * Turns a benchmark's argv into checked settings and writes its figures. Parsing either returns
 * usable values or ends the process through a usage message, so callers have no error result to
 * test. Timings go to stdout, while checksums and memory peaks go to stderr. The memory figures
 * come from Linux's /proc, and the reset must run before the measured job, with the peak read
 * after it.
 */
#include "bench_cli.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace wz::bench {

namespace {

// Without a problem (--help) the usage goes to stdout and the exit status is 0.
[[noreturn]] void usage(const char* argv0, std::initializer_list<std::string_view> workloads,
                        const std::string& problem) {
    FILE* out = problem.empty() ? stdout : stderr;
    if (!problem.empty()) std::fprintf(out, "%s: %s\n", argv0, problem.c_str());
    std::fprintf(out, "usage: %s [WORKLOAD...] --n N --dir DIR [--seed S]\nworkloads:", argv0);
    for (std::string_view w : workloads)
        std::fprintf(out, " %.*s", static_cast<int>(w.size()), w.data());
    std::fprintf(out, "\n");
    std::exit(problem.empty() ? 0 : 2);
}

uint64_t number(const char* argv0, std::initializer_list<std::string_view> workloads,
                const char* option, const char* text) {
    char* end = nullptr;
    unsigned long long v = std::strtoull(text, &end, 10);
    // The first test catches text with no leading number, such as "abc"; the second catches
    // leftovers, so "10k" is refused instead of being read as 10.
    if (end == text || *end != '\0')
        usage(argv0, workloads, std::string(option) + " wants a number");
    return v;
}

} // namespace

BenchOptions parseBenchOptions(int argc, char** argv,
                               std::initializer_list<std::string_view> workloads) {
    BenchOptions o;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // An option that needs a value matches only when another argument follows, so a trailing
        // "--n" ends up as an unknown argument and argv[++i] stays in range.
        bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            usage(argv[0], workloads, "");
        } else if (arg == "--n" && hasValue) {
            o.n = number(argv[0], workloads, "--n", argv[++i]);
        } else if (arg == "--seed" && hasValue) {
            o.seed = number(argv[0], workloads, "--seed", argv[++i]);
        } else if (arg == "--dir" && hasValue) {
            o.dir = argv[++i];
        } else if (std::find(workloads.begin(), workloads.end(), arg) != workloads.end()) {
            o.workloads.emplace_back(arg);
        } else {
            usage(argv[0], workloads, "unknown argument " + std::string(arg));
        }
    }
    // Checked after the loop because options may come in any order, and before the directory is
    // created so that a rejected command line leaves nothing on disk.
    if (o.dir.empty()) usage(argv[0], workloads, "--dir is missing");
    if (o.n == 0) usage(argv[0], workloads, "--n must be at least 1");
    std::error_code ec;
    std::filesystem::create_directories(o.dir, ec);
    if (ec) usage(argv[0], workloads, "cannot create " + o.dir + ": " + ec.message());
    if (o.workloads.empty())
        for (std::string_view w : workloads) o.workloads.emplace_back(w);
    return o;
}

std::vector<uint64_t> parseSizes(int argc, char** argv, std::string_view usage,
                                 std::initializer_list<uint64_t> defaults) {
    auto fail = [&](const std::string& problem, int status) {
        if (!problem.empty()) std::fprintf(stderr, "%s: %s\n", argv[0], problem.c_str());
        std::fprintf(status == 0 ? stdout : stderr, "usage: %s %.*s\n", argv[0],
                     static_cast<int>(usage.size()), usage.data());
        std::exit(status);
    };
    std::vector<uint64_t> sizes(defaults);
    // Counts the sizes given and is also the index of the next default to replace: defaults {1000,
    // 50} with the single argument 7 give {7, 50}.
    size_t given = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") fail("", 0);
        // Keeps the write to sizes[given++] in bounds, which relies on fail() never returning.
        if (given == sizes.size()) fail("too many arguments", 2);
        char* end = nullptr;
        const unsigned long long v = std::strtoull(argv[i], &end, 10);
        // The minus sign is refused by hand because strtoull accepts it and wraps the value to a
        // huge unsigned one.
        if (arg.empty() || arg[0] == '-' || *end != '\0' || v == 0)
            fail("not a size of at least 1: " + std::string(arg), 2);
        sizes[given++] = v;
    }
    return sizes;
}

void printResult(std::string_view workload, uint64_t n, double seconds) {
    std::printf("%.*s %llu %.3f\n", static_cast<int>(workload.size()), workload.data(),
                static_cast<unsigned long long>(n), seconds);
    // Piped stdout is normally block-buffered, so the flush lets a reader see each result as soon
    // as its workload ends.
    std::fflush(stdout);
}

void printChecksum(std::string_view what, int64_t value) {
    std::fprintf(stderr, "checksum %.*s %lld\n", static_cast<int>(what.size()), what.data(),
                 static_cast<long long>(value));
}

void resetPeakMemory() {
    // "5" resets the peak resident size (Linux 4.0 on); without it the figure includes the build.
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        // The buffered "5" normally reaches the kernel only at this close.
        std::fclose(f);
    }
}

long peakMemoryMb() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1) break;
    std::fclose(f);
    // Whole megabytes, rounded down: 2047 kB gives 1.
    return kb < 0 ? -1 : kb / 1024;
}

void printPeakMemory(std::string_view workload) {
    if (long mb = peakMemoryMb(); mb >= 0)
        std::fprintf(stderr, "%.*s peak %ld MB\n", int(workload.size()), workload.data(), mb);
}

} // namespace wz::bench
