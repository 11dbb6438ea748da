#pragma once
// Internal: the generated records of the fund's product source table (micikkek).
#include <cstdint>
#include <string>
#include <vector>

namespace wz::core::demo {

struct FundItem {
    std::string cikk;
    std::string cikknev;
    std::string teljnev;
    std::string kisz;
    int64_t far = 0; // amounts in fillér
    int64_t tbar = 0;
    int64_t tbft = 0;
    int tbsz = 0; // support percentage; 0 with tbft > 0 is a fixed support
    int afa = 0;  // VAT rate in per cent
    bool rkgy = false, rhon = false, ruba = false, r100 = false, r95 = false;
    int64_t r100ft = 0;
    int64_t r95ft = 0;
    std::string isokod;
    std::string ccs; // "0083": a repair service
    int32_t erv = 0; // yyyymmdd
    bool egyedi = false;
};

inline constexpr const char* kFeeItemCode = "999999999";
inline constexpr const char* kCapCorrectionCode = "310196026";

// count generated aids (codes from 3) and dressings (from 4), then the eight repair and
// maintenance fees (ISO 9999999912001-9999999912008) and the two special items.
std::vector<FundItem> generateFundItems(uint64_t seed, int count);

} // namespace wz::core::demo
