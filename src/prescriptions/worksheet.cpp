/*
 * Builds the worksheet number's prefix from the decrypted `tbkod` of `ceg` and the start of an ISO
 * code.
 */
#include "prescriptions/worksheet.h"

#include "core/rules/crypt.h"
#include "core/rules/text.h"

namespace wz::prescriptions {

std::string worksheetPrefix(store::Table& ceg, std::string_view isokod, bool hasLine) {
    // A table without a current record is moved to its first; an empty table leaves the code part
    // empty.
    if (!ceg.hasRecord()) ceg.goTop();
    const std::string code = ceg.hasRecord() ? core::decrypt(core::trim(ceg.text("tbkod"))) : "";
    const std::string iso = hasLine ? std::string(isokod.substr(0, 6)) : std::string("ISOKOD");
    return code + iso;
}

} // namespace wz::prescriptions
