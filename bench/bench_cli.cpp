/*
 * Turns the command line into BenchOptions and prints results in the form the benchmark programs
 * share. Parsing goes left to right, then checks the required values, creates the directory and
 * fills in the default workloads. Any problem on the way ends in the usage text and exit status 2,
 * so a caller that gets options back can use them without further checks.
 */
#include "bench_cli.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace wz::bench {

namespace {

// It never returns, so callers need no error path after it.
[[noreturn]] void usage(const char* argv0, std::initializer_list<std::string_view> workloads,
                        const std::string& problem) {
    std::fprintf(stderr,
                 "%s: %s\nusage: %s [WORKLOAD...] --n N --dir DIR [--seed S]\nworkloads:", argv0,
                 problem.c_str(), argv0);
    for (std::string_view w : workloads)
        std::fprintf(stderr, " %.*s", static_cast<int>(w.size()), w.data());
    std::fprintf(stderr, "\n");
    std::exit(2);
}

uint64_t number(const char* argv0, std::initializer_list<std::string_view> workloads,
                const char* option, const char* text) {
    char* end = nullptr;
    unsigned long long v = std::strtoull(text, &end, 10);
    // Both tests are needed: the first refuses text without digits, the second refuses leftovers
    // such as the x in "12x".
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
        // An option given last, without its value, matches none of the option branches and is
        // reported as an unknown argument.
        bool hasValue = i + 1 < argc;
        if (arg == "--n" && hasValue) {
            o.n = number(argv[0], workloads, "--n", argv[++i]);
        } else if (arg == "--seed" && hasValue) {
            o.seed = number(argv[0], workloads, "--seed", argv[++i]);
        } else if (arg == "--dir" && hasValue) {
            o.dir = argv[++i];
        } else if (std::find(workloads.begin(), workloads.end(), arg) != workloads.end()) {
            // Order and repeats are kept, so naming a workload twice runs it twice.
            o.workloads.emplace_back(arg);
        } else {
            usage(argv[0], workloads, "unknown argument " + std::string(arg));
        }
    }
    if (o.dir.empty()) usage(argv[0], workloads, "--dir is missing");
    if (o.n == 0) usage(argv[0], workloads, "--n must be at least 1");
    std::error_code ec;
    // A directory that already exists is no error, and with the error code a failure is reported
    // through usage instead of thrown.
    std::filesystem::create_directories(o.dir, ec);
    if (ec) usage(argv[0], workloads, "cannot create " + o.dir + ": " + ec.message());
    if (o.workloads.empty())
        for (std::string_view w : workloads) o.workloads.emplace_back(w);
    return o;
}

void printResult(std::string_view workload, uint64_t n, double seconds) {
    // A string_view need not end in a zero byte, so its length is passed along.
    std::printf("%.*s %llu %.3f\n", static_cast<int>(workload.size()), workload.data(),
                static_cast<unsigned long long>(n), seconds);
    // Output to a pipe is buffered; flushing lets each result appear as soon as its workload ends.
    std::fflush(stdout);
}

void printChecksum(std::string_view what, int64_t value) {
    std::fprintf(stderr, "checksum %.*s %lld\n", static_cast<int>(what.size()), what.data(),
                 static_cast<long long>(value));
}

} // namespace wz::bench
