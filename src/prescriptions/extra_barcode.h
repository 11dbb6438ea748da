#pragma once
// The specialist's "extra" barcode of a paper prescription: 43 characters carrying the
// prescription date, TAJ number, diagnosis, legal title, prescribed item and quantity, the
// specialist's stamp and the age of the recommendation.
#include "core/rules/date.h"
#include "core/rules/messages.h"
#include "core/store/dbf/value.h"
#include "core/store/table.h"

#include <string>
#include <string_view>

namespace wz::prescriptions {

inline constexpr size_t kExtraBarcodeLength = 43;

struct ExtraBarcode {
    std::string evk; // the text as decoded ("ö" and "Ö" read as "0")
    core::Date fdat; // prescription date
    std::string taj;
    std::string bno;       // five characters
    char jogDigit = ' ';   // the barcode's own legal-title coding
    int jog = 1;           // in the prescription's coding
    std::string jogName;   // empty for a code without a name (and for full price)
    std::string fttt;      // prescribed item code
    store::Decimal fmenny; // prescribed quantity
    std::string szpecs;    // specialist's stamp
    std::string szjdat;    // months since the recommendation, two characters
    std::string swazon;    // the fund's number of the prescribing software
    std::string vcikdat;   // months back to the aids master's validity start
    core::Date validFrom;  // that validity start, shown only
    bool flagH = false;    // the diagnosis's fourth character is "H"
    bool substitutable = false;
    bool stamp6 = false; // the stamp has six digits beginning with "1"
    std::string hely;    // "I" or "N"
};

// Barcode readers that type on a Hungarian keyboard send "ö" for "0".
std::string normaliseBarcode(std::string_view text);

// Decodes a barcode read on `today`. Parts that cannot be read come out as they are (a short
// text reads as blanks); the entry form's checks report them. The legal-title name goes
// through jognev, which refuses the full-price code with its error box.
ExtraBarcode decodeExtraBarcode(std::string_view text, core::Date today, core::Messages& messages);

// Writes the decoded values into the current `forg` header: taj, fdat, bno, szpecs, szjdat,
// swazon, vcikdat, hely, fmenny, fttt, evk, jog.
void writeExtraToHeader(store::Table& forg, const ExtraBarcode& data);

// Whole calendar months between the two dates' months, as an absolute value; above 96 it is
// stored as 99. Days do not count.
int monthsSinceRecommendation(core::Date prescribed, core::Date recommended);
// Two digits with a leading zero.
std::string szjdatText(int months);

// The prescribed item as the extra data screen shows it: name, "  # " and packaging from the
// item master, else from the fund's product source table (then `inOwnMaster` is false), else
// "Ismeretlen TTT !". `fundSource` may be null.
std::string prescribedItemCaption(store::Table& items, store::Table* fundSource,
                                  std::string_view fttt, bool& inOwnMaster);

} // namespace wz::prescriptions
