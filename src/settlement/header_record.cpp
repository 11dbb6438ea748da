/*
 * Fills the header record from the run settings and the counts its caller supplies, and works out
 * how many diskettes a record count needs.
 */
#include "settlement/header_record.h"

#include "core/rules/run_state.h"
#include "core/rules/text.h"

namespace wz::settlement {

int disketteCount(int64_t recordCount) {
    // Rounds up: 3600 records give 1 and 3601 give 2; zero records give 0, raised to 1 below.
    const int64_t n = (recordCount + kRecordsPerDiskette - 1) / kRecordsPerDiskette;
    return n < 1 ? 1 : static_cast<int>(n);
}

Record headerRecord(const RunSettings& s, int64_t recordCount, int diskettes) {
    Record r(Layout::header());
    const std::string code(core::trim(s.tbkod));
    r.setText("oephit", core::kOepver);
    r.setText("swverzio", core::kSwver);
    // A code "123456" splits into megyekod "12" and elszkod "3456"; the size checks let a shorter
    // code give shorter or empty text.
    r.setText("megyekod", code.substr(0, std::min<size_t>(2, code.size())));
    r.setText("elszkod", code.size() > 2 ? code.substr(2, 4) : std::string());
    r.setDigits("floppydb", diskettes);
    r.setDigits("recdb", recordCount);
    r.setText("datum1", core::dtos(s.datum1));
    r.setText("datum2", core::dtos(s.datum2));
    r.setDigits("bizsorsz", s.tbsorsz);
    r.setText("afakor", core::trim(s.afakor));
    return r;
}

} // namespace wz::settlement
