#pragma once
// Internal: the demo organisation's prescriptions, priced by the prescription rules.
#include <cstdint>
#include <string>

namespace wz::core::demo {

struct PrescriptionCounts {
    int prescriptions = 0;
    int lines = 0;
    int faulty = 0; // rejected by the settlement pre-check on purpose
};

// Fills forg and forgtet of `orgDir` with January and February 2025, `perDay` prescriptions a
// working day, over its item master and the fund's product source `micikkek`: every legal
// title, repairs and maintenance, rentals, permits, corrections, foreign patients and cap lines,
// each computed by the rules, and a handful with the faults the settlement pre-check rejects.
// The same seed gives the same prescriptions.
PrescriptionCounts writePrescriptions(const std::string& orgDir, const std::string& micikkek,
                                      const std::string& antsz, uint64_t seed, int perDay);

} // namespace wz::core::demo
