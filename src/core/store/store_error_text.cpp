/*
 * Picks a sentence by the error's code first and, where one code covers several situations, by
 * English phrases searched for in its message. Those phrases tie this code to the places that
 * throw: rewording a message there silently drops the user to the general sentence of that code.
 * errorText builds on errorSentence, which tries tooWide for values that do not fit; nothing is
 * kept between calls.
 */
#include "core/store/store_error_text.h"

#include <optional>
#include <string_view>

namespace wz::store {

namespace {

bool says(const StoreError& e, std::string_view words) {
    return std::string_view(e.what()).find(words) != std::string_view::npos;
}

// "field F: V does not fit width W" of the record codec, said with its field and width.
std::optional<std::string> tooWide(std::string_view m) {
    // With "field AR: 123456 does not fit width 5.2" the pieces are AR, 123456 and 5.2, giving "Az
    // érték (123456) nem fér el a(z) AR mezőben (hossza 5,2)."
    constexpr std::string_view field = "field ", fit = " does not fit width ";
    const size_t start = m.find(field);
    if (start == std::string_view::npos) return std::nullopt;
    m.remove_prefix(start); // the file the error names comes before it
    const size_t colon = m.find(": ");
    const size_t does = m.find(fit);
    // The value is cut from between the two marks, so they must stand in this order; otherwise the
    // caller falls back to its general sentence.
    if (colon == std::string_view::npos || does == std::string_view::npos || does < colon)
        return std::nullopt;
    std::string width(m.substr(does + fit.size()));
    // Hungarian writes a decimal comma.
    for (char& c : width)
        if (c == '.') c = ',';
    return "Az érték (" + std::string(m.substr(colon + 2, does - colon - 2)) +
           ") nem fér el a(z) " + std::string(m.substr(field.size(), colon - field.size())) +
           " mezőben (hossza " + width + ").";
}

} // namespace

std::string errorSentence(const StoreError& e) {
    switch (e.code()) {
    case ErrorCode::InUse:
        // The store says which side holds the table: another workstation exclusively, or
        // others shared while this one asks for it exclusively.
        if (says(e, "cannot be opened for exclusive use"))
            return "A táblát egy másik munkaállomás használja, ezért most nem nyitható meg "
                   "kizárólagos használatra.";
        if (says(e, "needs the table opened for exclusive use"))
            return "A művelethez a táblát kizárólagos használatra kell megnyitni.";
        if (says(e, "taken by another user"))
            return "A táblát közben egy másik munkaállomás vette használatba.";
        // Reached by elimination, as for a shared open refused with "the table is open for
        // exclusive use by another user".
        return "A tábla kizárólagos használatra meg van nyitva egy másik munkaállomáson.";
    case ErrorCode::Locked:
        return "A tételt egy másik munkaállomás használja.";
    case ErrorCode::Io:
        // Table throws Io for its own refusal to write too, with no system call having failed.
        if (says(e, "read-only")) return "A tábla csak olvasható, nem írható.";
        return "A fájl olvasása vagy írása nem sikerült (a lemez, a hálózat vagy a jogosultság "
               "hibája).";
    case ErrorCode::NotFound:
        // A lookup by field name lands here; a bad field number is thrown as Usage and ends in the
        // last sentence.
        if (says(e, "no field")) return "A táblából hiányzik egy mező.";
        return "A tábla vagy a fájl nem található.";
    case ErrorCode::BadHeader:
    case ErrorCode::BadField:
        return "A tábla szerkezete sérült.";
    case ErrorCode::BadValue:
        return "A táblában olvashatatlan érték van.";
    case ErrorCode::BadIndex:
        return "Az indexfájl sérült vagy idegen formátumú; az Állományrendezés újraépíti.";
    case ErrorCode::CodePage:
        return "A szöveg olyan betűt tartalmaz, amelyet a tábla kódlapja nem tud tárolni.";
    case ErrorCode::ValueTooWide:
        if (auto wide = tooWide(e.what())) return *wide;
        return "Az érték nem fér el a mezőben.";
    case ErrorCode::Committed:
        // Past the commit point nothing is lost: the journal finishes the write.
        return "A módosítások mentése megtörtént, de a táblák frissítése félbeszakadt; a "
               "következő megnyitáskor a program befejezi.";
    // Caller mistakes, which the user cannot act on, share the closing sentence. With no default
    // label, a compiler that checks enum switches can report a newly added code.
    case ErrorCode::Transaction:
    case ErrorCode::Usage:
        break;
    }
    return "Programhiba a tábla kezelésében.";
}

std::string errorText(const StoreError& e) {
    std::string t = errorSentence(e);
    if (!e.file().empty()) t += " (" + e.file() + ")";
    return t;
}

} // namespace wz::store
