/*
 * Derives the start-up values, the directory paths and the choice of organisation directory from
 * plain texts, without touching the disk. The six-character code at the end of an organisation
 * directory's name links the parts: it is compared with the settling code to find the current
 * organisation and its settlement directory. Paths are joined in one helper, so they end in a
 * separator alike.
 */
#include "core/rules/run_state.h"

#include "core/rules/crypt.h"
#include "core/rules/text.h"

namespace wz::core {

namespace {

bool isSep(char c) {
    return c == '\\' || c == '/';
}

// Stops at one character, so a root such as "/" survives.
std::string_view dropTrailingSep(std::string_view s) {
    while (s.size() > 1 && isSep(s.back())) s.remove_suffix(1);
    return s;
}

} // namespace

RunState initialRunState(std::string_view mainDir, Date today, std::string_view currentDrive) {
    RunState s;
    s.fokonyvtar = std::string(dropTrailingSep(mainDir));
    s.kurdir = s.fokonyvtar;
    s.sysdat = today;
    s.aktdrv = asciiUpper(currentDrive);
    return s;
}

// An empty marker gives an empty year, which RunState::archiveMode reads as not archived.
std::string arhivevFromMarker(std::string_view markerContent) {
    return std::string(markerContent.substr(0, 4));
}

bool pecset6For(Date tb400dat, Date today) {
    return tb400dat.empty() || today >= tb400dat;
}

bool tbcdFromIni(std::string_view iniValue) {
    return sameText(iniValue, "I");
}

// Takes a directory, with or without one trailing separator, written with either slash:
// "C:\x\d123456\" gives ";D123456;FORMS;LIB" and so on.
std::string path_all(std::string_view aktualis) {
    std::string_view dir = aktualis;
    if (!dir.empty() && isSep(dir.back())) dir.remove_suffix(1);
    const size_t cut = dir.find_last_of("\\/");
    const std::string_view name = cut == std::string_view::npos ? dir : dir.substr(cut + 1);
    std::string path = ";";
    path += asciiUpper(name);
    path += ";FORMS;LIB;DATA;REPORTS;PROGS;MENU";
    return path;
}

// `aktualis` must hold a directory on entry. It holds a search list afterwards, so set it anew
// before the next call; otherwise the old list would be taken as the directory name.
void applyPathAll(RunState& state) {
    state.aktualis = path_all(state.aktualis);
}

std::string subdirPath(std::string_view dir, std::string_view name) {
    std::string out(dropTrailingSep(dir));
    // The empty test must come first, as back() needs at least one character. A root directory
    // gets no second separator.
    if (out.empty() || !isSep(out.back())) out += kDirSep;
    out += name;
    out += kDirSep;
    return out;
}

std::string aktdataFor(std::string_view fokonyvtar, std::string_view maktualis) {
    return subdirPath(fokonyvtar, maktualis);
}

std::string tbPathFor(std::string_view fokonyvtar) {
    return subdirPath(fokonyvtar, "tbfelad");
}

std::string tbutvFor(std::string_view decryptedCode, std::string_view maktualis,
                     std::string_view fokonyvtar, std::string_view aktdata) {
    const std::string_view code = trim(decryptedCode);
    // An empty code is ruled out first, since it could equal an empty directory name and lead to a
    // directory called just "D".
    if (!code.empty() && code == rightChars(trimRight(maktualis), 6)) {
        std::string name = "D";
        name += code;
        return subdirPath(fokonyvtar, name);
    }
    return std::string(aktdata);
}

// The directory's code is scrambled and compared with the stored text, so the stored one needs no
// decrypting. Without the empty test, an organisation with no code could match when no directory
// is set.
bool isCurrentOrganisation(std::string_view storedTbkod, std::string_view maktualis) {
    const std::string_view code = rightChars(trimRight(maktualis), 6);
    return !code.empty() && sameText(storedTbkod, crypt(code));
}

std::string organisationCaption(std::string_view fejlec, std::string_view code6,
                                std::string_view gyfnev, std::string_view varos) {
    std::string out(fejlec);
    out += "  ( TB kód - ";
    out += code6;
    out += " )  ";
    out += trim(gyfnev);
    out += ' ';
    out += trim(varos);
    return out;
}

bool isDEntry(std::string_view name) {
    return !name.empty() && (name[0] == 'D' || name[0] == 'd') &&
           name.find('.') == std::string_view::npos;
}

bool isOrganisationDir(std::string_view name) {
    // isDEntry comes first because it rules out the empty name, on which back() is not allowed.
    return isDEntry(name) && name.back() >= '0' && name.back() <= '9' && asciiUpper(name) != "DATA";
}

// The order of the list decides, so the caller's sorting matters. The entry taken is not checked
// to be an organisation directory, and a list holding just DATA gives the empty text.
std::string defaultAktdir(const std::vector<std::string>& listedEntries) {
    if (listedEntries.empty()) return {};
    if (asciiUpper(listedEntries[0]) == "DATA")
        return listedEntries.size() > 1 ? listedEntries[1] : std::string{};
    return listedEntries[0];
}

} // namespace wz::core
