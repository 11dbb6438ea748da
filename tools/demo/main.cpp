// wzdemo DIR [--seed S]: writes a complete demo installation into DIR, so that the program
// can be started there at once.
#include "demo/demo_installation.h"

#include <charconv>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>

namespace {

int usage() {
    std::cerr << "usage: wzdemo DIR [--seed S] [--products N]\n";
    return 2;
}

// from_chars takes no plus sign or leading blank, and the test on p makes it use up the whole
// text: "12" gives 12, "12x" stops at the x and is refused, as are an empty text and a number
// beyond 64 bits.
bool parseNumber(const char* text, uint64_t& out) {
    const char* end = text + std::strlen(text);
    auto [p, ec] = std::from_chars(text, end, out);
    return ec == std::errc() && p == end && p != text;
}

} // namespace

int main(int argc, char** argv) {
    std::string dir;
    wz::core::DemoOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        uint64_t n = 0;
        if ((a == "--seed" || a == "--products") && i + 1 < argc) {
            if (!parseNumber(argv[++i], n)) return usage();
            // The limit is tested on the 64-bit value, before the cast to int could cut it short;
            // 100000 itself still passes.
            if (a == "--seed")
                options.seed = n;
            else if (n > 100000)
                return usage();
            else
                options.productCount = int(n);
        } else if (!a.empty() && a[0] != '-' && dir.empty()) {
            dir = a;
        } else {
            // Reached by an option without its value, an unknown option, an empty argument or a
            // second directory.
            return usage();
        }
    }
    if (dir.empty()) return usage();
    try {
        wz::core::DemoSummary s = wz::core::buildDemoInstallation(dir, options);
        std::cout << "demo installation in " << dir << ": " << s.fundItems << " fund items, "
                  << s.countries << " countries, " << s.organisations << " organisations, "
                  << s.prescriptions << " prescriptions\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "wzdemo: " << e.what() << "\n";
        return 1;
    }
}
