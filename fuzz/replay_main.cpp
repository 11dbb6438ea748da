// Replays a fuzz corpus through a fuzz target's LLVMFuzzerTestOneInput without libFuzzer, so
// every build (GCC, sanitizers) runs the corpus as a test. Besides each file as it is, a few
// deterministic mutations of it are fed too (bit flips, truncations, damaged header fields):
// the corpus then also covers the near-misses that real damaged files look like.
//
//   <target>_replay [--mutations N] [--seed S] [--verbose] PATH...
//
// PATH is a file or a folder (walked recursively, in name order). Each file is named on stdout
// before it runs (each mutation too with --verbose). An input that crashes or lets an exception
// escape is written to <target>-failed-input.bin in the current folder.
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WZ_REPLAY_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define WZ_REPLAY_ASAN 1
#endif
#ifdef WZ_REPLAY_ASAN
#include <sanitizer/common_interface_defs.h>
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

namespace fs = std::filesystem;

// What is being run now, for the crash handlers; a fixed buffer so they need no allocation.
char g_current[1024] = "";
std::vector<uint8_t> g_input;
std::string g_failurePath;

void saveFailedInput() {
    if (g_failurePath.empty()) return;
    if (FILE* f = std::fopen(g_failurePath.c_str(), "wb")) {
        std::fwrite(g_input.data(), 1, g_input.size(), f);
        std::fclose(f);
    }
}

void writeStderr(const char* s) {
    ssize_t ignored = ::write(STDERR_FILENO, s, std::strlen(s));
    (void)ignored;
}

void reportCrash() {
    writeStderr("\nreplay: crashed on ");
    writeStderr(g_current);
    writeStderr("\n");
    saveFailedInput();
}

extern "C" void onSignal(int sig) {
    reportCrash();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

struct Rng {
    uint64_t state;
    uint64_t next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    size_t below(size_t n) { return n == 0 ? 0 : static_cast<size_t>(next() % n); }
};

uint64_t fnv1a(std::string_view s) {
    uint64_t h = 0xCBF29CE484222325ULL;
    for (unsigned char c : s) h = (h ^ c) * 0x100000001B3ULL;
    return h;
}

// The header is where a reader takes its sizes and offsets from, so most damage goes there.
size_t headerPos(Rng& rng, size_t size) {
    return rng.below(std::min<size_t>(size, 64));
}

std::vector<uint8_t> mutate(const std::vector<uint8_t>& in, Rng& rng, int kind, std::string& what) {
    std::vector<uint8_t> out = in;
    if (in.empty()) {
        out.assign(1 + rng.below(64), static_cast<uint8_t>(rng.next()));
        what = "random bytes";
        return out;
    }
    switch (kind % 5) {
    case 0: {
        size_t flips = 1 + rng.below(8);
        for (size_t i = 0; i < flips; ++i)
            out[rng.below(out.size())] ^= static_cast<uint8_t>(1U << rng.below(8));
        what = "bit flips";
        break;
    }
    case 1:
        out.resize(rng.below(out.size()));
        what = "truncated to " + std::to_string(out.size());
        break;
    case 2: {
        static constexpr uint8_t interesting[] = {0x00, 0x01, 0x7F, 0x80, 0xFF, 0x0D, 0x1A};
        size_t pos = headerPos(rng, out.size());
        out[pos] = interesting[rng.below(std::size(interesting))];
        what = "header byte " + std::to_string(pos);
        break;
    }
    case 3: {
        const uint32_t size32 = static_cast<uint32_t>(in.size());
        const uint32_t interesting[] = {0,          1,      0x7FFFFFFF, 0x80000000,
                                        0xFFFFFFFF, size32, size32 + 1, 0xFFFF};
        size_t pos = headerPos(rng, out.size());
        uint32_t v = interesting[rng.below(std::size(interesting))];
        for (size_t i = 0; i < 4 && pos + i < out.size(); ++i)
            out[pos + i] = static_cast<uint8_t>(v >> (8 * i));
        what = "header word " + std::to_string(pos);
        break;
    }
    default: {
        // A copied block: repeated records and descriptors, overlapping structures.
        size_t from = rng.below(out.size());
        size_t len = 1 + rng.below(std::min<size_t>(out.size() - from, 256));
        size_t to = rng.below(out.size());
        std::vector<uint8_t> block(out.begin() + static_cast<std::ptrdiff_t>(from),
                                   out.begin() + static_cast<std::ptrdiff_t>(from + len));
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(to), block.begin(), block.end());
        what = "block copied";
        break;
    }
    }
    return out;
}

bool readFile(const fs::path& p, std::vector<uint8_t>& out) {
    FILE* f = std::fopen(p.c_str(), "rb");
    if (!f) return false;
    out.clear();
    uint8_t buf[65536];
    size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + got);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

bool runOne(const std::vector<uint8_t>& input, const std::string& description) {
    g_input = input;
    std::snprintf(g_current, sizeof g_current, "%s", description.c_str());
    try {
        LLVMFuzzerTestOneInput(g_input.data(), g_input.size());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "replay: exception escaped on %s: %s\n", g_current, e.what());
        saveFailedInput();
        return false;
    } catch (...) {
        std::fprintf(stderr, "replay: unknown exception escaped on %s\n", g_current);
        saveFailedInput();
        return false;
    }
    return true;
}

int usage(const char* argv0) {
    std::fprintf(stderr, "usage: %s [--mutations N] [--seed S] [--verbose] PATH...\n", argv0);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    int mutations = 24;
    uint64_t seed = 1;
    bool verbose = false;
    std::vector<fs::path> roots;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if ((arg == "--mutations" || arg == "--seed") && i + 1 < argc) {
            const char* v = argv[++i];
            if (arg == "--mutations")
                mutations = std::atoi(v);
            else
                seed = std::strtoull(v, nullptr, 10);
        } else if (arg == "--verbose") {
            verbose = true;
        } else if (arg.starts_with("--")) {
            return usage(argv[0]);
        } else {
            roots.emplace_back(arg);
        }
    }
    if (roots.empty()) return usage(argv[0]);

    std::string self = fs::path(argv[0]).filename().string();
    g_failurePath = self + "-failed-input.bin";
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) std::signal(sig, onSignal);
#ifdef WZ_REPLAY_ASAN
    __sanitizer_set_death_callback(reportCrash);
#endif

    std::vector<fs::path> files;
    for (const fs::path& root : roots) {
        std::error_code ec;
        if (fs::is_regular_file(root, ec)) {
            files.push_back(root);
        } else if (fs::is_directory(root, ec)) {
            for (const auto& e : fs::recursive_directory_iterator(root, ec))
                if (e.is_regular_file()) files.push_back(e.path());
        } else {
            std::fprintf(stderr, "replay: no such file or folder: %s\n", root.c_str());
            return 1;
        }
    }
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        std::fprintf(stderr, "replay: no inputs found: the corpus is empty\n");
        return 1;
    }

    size_t runs = 0;
    for (const fs::path& file : files) {
        std::vector<uint8_t> original;
        if (!readFile(file, original)) {
            std::fprintf(stderr, "replay: cannot read %s\n", file.c_str());
            return 1;
        }
        const std::string name = file.string();
        // Flushed before the run: a sanitizer that ends the process without our handlers
        // still leaves the input named in the log.
        std::printf("%s\n", name.c_str());
        std::fflush(stdout);
        if (!runOne(original, name)) return 1;
        ++runs;
        Rng rng{seed ^ fnv1a(file.filename().string())};
        for (int m = 0; m < mutations; ++m) {
            std::string what;
            std::vector<uint8_t> mutated = mutate(original, rng, m, what);
            std::string description = name + " (mutation " + std::to_string(m) + ": " + what + ")";
            if (verbose) {
                std::printf("%s\n", description.c_str());
                std::fflush(stdout);
            }
            if (!runOne(mutated, description)) return 1;
            ++runs;
        }
    }
    std::printf("replayed %zu inputs from %zu files (%d mutations each), seed %llu\n", runs,
                files.size(), mutations, static_cast<unsigned long long>(seed));
    return 0;
}
