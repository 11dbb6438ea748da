#pragma once
// Products for the picker and fund master benchmarks: nine-digit codes, names from a few words
// with a running number (so a name search and a "?" search both have something to find), ISO
// codes, prices and a support.
#include "core/store/table.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

namespace wz::bench {

inline std::string productCode(int i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%09d", 100000000 + i);
    return buf;
}

inline constexpr const char* kProductWords[] = {
    "KERESZTPÁNT",   "ORTÉZIS",  "BOT",    "KEREKESSZÉK", "CIPŐ",
    "HALLÓKÉSZÜLÉK", "SZEMÜVEG", "LENCSE", "KATÉTER",     "TASAK"};

// Appends n products; the i-th has the code of i * step.
inline void fillProducts(store::Table& t, int n, int step) {
    auto txt = [](const std::string& v) { return store::Value(v); };
    for (int i = 0; i < n; ++i) {
        t.appendBlank();
        t.replace("cikk", txt(productCode(i * step)));
        t.replace("cikknev", txt(std::string(kProductWords[i % 10]) + " " + std::to_string(i)));
        t.replace("isokod", txt(std::to_string(1000000000000LL + i)));
        t.replace("far", store::Value(store::Decimal(100000 + i, 2)));
        t.replace("tbft", store::Value(store::Decimal(50000, 2)));
        t.replace("afa", txt(" 27"));
    }
}

inline double timed(const std::function<void()>& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

} // namespace wz::bench
