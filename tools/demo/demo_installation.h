#pragma once
// Builds a complete demo installation: a main directory with its root table, the shared DATA
// tables (fund master and its source, code tables, countries, diagnoses, the xtbforg
// template) and two settling organisations with their own tables. The data are generated,
// look real, and are the same for the same seed; tests build fixture installations with it.
#include <cstdint>
#include <string>

namespace wz::core {

struct DemoOptions {
    uint64_t seed = 1;
    int productCount = 3000; // generated aids and dressings, besides the fee and special items
    // Prescriptions of the first organisation for each working day of January and February
    // 2025; 0 leaves its forg and forgtet empty.
    int prescriptionsPerDay = 60;
};

struct DemoSummary {
    int fundItems = 0; // records of micikkek (and of oep)
    int countries = 0; // records of orszag
    int organisations = 0;
    int prescriptions = 0; // in the first organisation
    int prescriptionLines = 0;
};

// The settling codes of the demo's two organisations; the first is the current one.
inline constexpr const char* kDemoCodes[] = {"123456", "654321"};

// Writes into mainDir (created when missing), overwriting the tables it writes.
DemoSummary buildDemoInstallation(const std::string& mainDir, const DemoOptions& options = {});

} // namespace wz::core
