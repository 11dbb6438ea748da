/*
 * Backs the organisation settings screen, the first-run check and the switch to another
 * organisation. OrganisationSettings holds the values its fields had earlier; the leave methods
 * that ask for confirmation write them back on No. Organisation codes are stored scrambled and
 * decrypted for showing and comparing, while the password is sealed under a key.
 * switchOrganisation records the new directory, points the session there, brings the tables up to
 * date and ends in kilep, so its steps depend on their order.
 */
#include "masterdata/organisation.h"

#include "core/platform/files.h"
#include "core/platform/sealed_secret.h"
#include "core/platform/stored_password.h"
#include "core/platform/user_key.h"
#include "core/rules/crypt.h"
#include "core/rules/ini.h"
#include "core/rules/text.h"
#include "core/schema/schema.h"
#include "core/startup/kilep.h"
#include "core/store/opened_tables.h"
#include "core/store/tag_catalog.h"
#include "masterdata/dir_entries.h"
#include "masterdata/fields.h"

namespace wz::masterdata {
namespace {

namespace fs = std::filesystem;
constexpr store::Date kEarliestTbzar(20040930);
} // namespace

FirstRunCheck checkFirstRun(store::Date tbzar, const store::Decimal& tbsorsz) {
    // The bound itself passes. The date is tested first, so when both values are wrong only the
    // date is reported.
    if (tbzar < kEarliestTbzar) return FirstRunCheck::BadDate;
    if (tbsorsz.isZero()) return FirstRunCheck::BadSerial;
    return FirstRunCheck::Ok;
}

bool firstRunOk(store::Date tbzar, const store::Decimal& tbsorsz, core::Messages& messages) {
    switch (checkFirstRun(tbzar, tbsorsz)) {
    case FirstRunCheck::BadDate:
        messages.error("Hibás utolsó TB elszámolás időszak!", "");
        return false;
    case FirstRunCheck::BadSerial:
        messages.error("Hibás utolsó TB sorszám!", "");
        return false;
    case FirstRunCheck::Ok:
        break;
    }
    return true;
}

std::string passwordKey(const std::string& mainDir) {
    // A key left in the settings by an earlier version travels with every backup: drop it, so
    // the password is asked for once and stored under the user's own key.
    const fs::path ini = core::entryPath(mainDir, core::kIniFileName);
    // Written only when something is there, so settings already cleared are not rewritten at each
    // call.
    if (!core::trim(core::getiniFile(ini, kPasswordKeySetting)).empty())
        core::setiniFile(ini, kPasswordKeySetting, "");
    // Only looks the key up; setPassword creates one when the settings object was given an empty
    // key.
    return core::UserKey(mainDir).key().value_or(std::string());
}

// The opened values are read here, so `ceg` must already stand on its record and hold no edits
// yet. They are not refreshed after a confirmed change.
OrganisationSettings::OrganisationSettings(store::Table& ceg, store::Table& wzelbor,
                                           core::RunState& state, core::Messages& messages,
                                           std::string key)
    : ceg_(ceg), wzelbor_(wzelbor), state_(state), messages_(messages), key_(std::move(key)),
      openedTbzar_(ceg.date("tbzar")), openedTbsorsz_(ceg.number("tbsorsz")) {}

bool OrganisationSettings::confirmDate() {
    return messages_.yesNoWarning("Valóban módosítja ezt a dátumot?", "FIGYELEM!");
}

store::Date OrganisationSettings::leaveTbzar(store::Date value) {
    // Returning to the value at opening needs no question, even after another date was confirmed
    // in between.
    if (value == openedTbzar_ || confirmDate()) return value;
    ceg_.replace("tbzar", store::Value(openedTbzar_));
    return openedTbzar_;
}

store::Decimal OrganisationSettings::leaveTbsorsz(const store::Decimal& value) {
    if (messages_.yesNoWarning("Valóban módosítja ezt a számot?", "FIGYELEM!")) return value;
    // Puts back the number read at opening: with 5 at opening, 6 confirmed and 7 refused, the
    // field shows 5.
    ceg_.replace("tbsorsz", store::Value(openedTbsorsz_));
    return openedTbsorsz_;
}

void OrganisationSettings::enterTb400dat() {
    // Has to run each time the field is entered, since leaveTb400dat both compares with this value
    // and restores it.
    enteredTb400dat_ = wzelbor_.date("tb400dat");
}

store::Date OrganisationSettings::leaveTb400dat(store::Date value) {
    if (value == enteredTb400dat_) return value;
    if (!confirmDate()) {
        wzelbor_.replace("tb400dat", store::Value(enteredTb400dat_));
        return enteredTb400dat_;
    }
    // Reached only for a confirmed change; an unchanged or refused date leaves the state as it
    // was.
    state_.pecset6 = core::pecset6For(value, state_.sysdat);
    return value;
}

void OrganisationSettings::leaveEjelnev(std::string_view value) {
    state_.xejelent = !core::trim(value).empty();
}

void OrganisationSettings::setPassword(std::string_view clear) {
    // The new key stays in key_, so password() tries the same key that sealed the value.
    if (key_.empty()) key_ = core::UserKey(state_.fokonyvtar).keyOrCreate();
    const std::string stored = core::sealSecret(core::trimRight(clear), key_);
    ceg_.replace("ejelpass", store::Value(stored));
}

std::string OrganisationSettings::password() const {
    // A value another workstation sealed under its own key does not open here.
    // The shifted form of an earlier version is read as it is; saving seals it.
    const auto opened =
        core::openStoredPassword(ceg_.text("ejelpass"), key_, core::UserKey(state_.fokonyvtar));
    return opened ? opened->clear : std::string();
}

std::string OrganisationSettings::tbkod() const {
    return core::decrypt(ceg_.trimmed("tbkod"));
}

// Rows follow the table's current order, and the table is left on its first record, not where it
// stood before.
std::vector<OrganisationRow> organisationRows(store::Table& cegek) {
    std::vector<OrganisationRow> rows;
    for (cegek.goTop(); !cegek.eof(); cegek.skip())
        rows.push_back({cegek.trimmed("gyfnev"), cegek.trimmed("varos"),
                        core::decrypt(cegek.trimmed("tbkod"))});
    cegek.goTop();
    return rows;
}

std::string OrganisationSettings::evpathShown() const {
    const std::string p = ceg_.trimmed("evpath");
    return p.empty() ? "( nincs kitöltve )" : p;
}

size_t startRow(const std::vector<std::string>& storedCodes, std::string_view aktdir) {
    // Blanks go before the cut, so "ORG120034  " gives "120034". Without a match the result is 0,
    // also for an empty list, so the caller must check for rows before using it as an index.
    const std::string active(core::rightChars(core::trim(aktdir), 6));
    for (size_t i = 0; i < storedCodes.size(); ++i)
        if (core::decrypt(core::trim(storedCodes[i])) == active) return i;
    return 0;
}

std::string switchedAktdir(std::string_view aktdir, std::string_view code) {
    const std::string_view t = core::trim(aktdir);
    // "ORG120034" with code "120055" becomes "ORG120055"; a text of six characters or fewer is
    // replaced whole.
    const size_t keep = t.size() > 6 ? t.size() - 6 : 0;
    return std::string(t.substr(0, keep)) + std::string(code);
}

void switchOrganisation(const SwitchContext& c, std::string_view code) {
    core::RunState& st = c.state;
    store::Session& session = c.session;
    const fs::path mainDir(st.fokonyvtar);
    {
        store::OpenedTables tables(session);
        store::Table& root = tables.open(entryOrNew(mainDir, "wzelbor.dbf").string(), "wzelbor");
        root.goTop();
        // The old `aktdir` has to be read before it is overwritten, because its leading part is
        // carried into the new value.
        st.maktualis = switchedAktdir(root.text("aktdir"), code);
        root.replace("aktdir", store::Value(st.maktualis));
        st.aktdata = core::aktdataFor(st.fokonyvtar, st.maktualis);
        tables.closeAll();
    }
    session.close("cegek");
    session.close("wzelbor");
    // applyPathAll receives nothing but the state, so the new directory must be in it before the
    // call.
    st.aktualis = st.maktualis;
    core::applyPathAll(st);
    const fs::path orgDir = entryOrNew(mainDir, st.maktualis);
    std::vector<std::string> dirs{mainDir.string(), orgDir.string()};
    // DATA joins the search path only when the main directory has such an entry.
    if (auto data = findEntry(mainDir, "DATA")) dirs.push_back(data->string());
    session.searchPath().setDirectories(std::move(dirs));
    c.window.setCaption(st.fejlec + " ( TB kód - " + std::string(code) + " )");

    // Opened exclusively, because the steps below may change the table's structure.
    store::Table& ceg =
        session.open(entryOrNew(orgDir, "ceg.dbf").string(), store::openOptions("ceg", "", true));
    ceg.goTop();
    // An empty `tbzar` marks an organisation not set up yet. The callback is optional and runs
    // while `ceg` is open here on its first record.
    if (ceg.date("tbzar") == store::Date() && c.firstRun) c.firstRun();
    if (!hasField(ceg, "ejelnev")) ceg.addField({"ejelnev", 'C', 20, 0});
    // the password is kept sealed, which needs the room of the schema's field
    const int sealedWidth = core::fieldLength("ceg", "ejelpass");
    // A missing field is added at full width, a narrower one is widened, and one that is wide
    // enough stays untouched.
    if (!hasField(ceg, "ejelpass"))
        ceg.addField({"ejelpass", 'C', sealedWidth, 0});
    else if (ceg.field(ceg.fieldIndex("ejelpass")).length < sealedWidth)
        ceg.widenField("ejelpass", sealedWidth);
    // The flag below is read from the current record, so the table is put back on its first one
    // after the callback and any structure change.
    ceg.goTop();
    st.xejelent = !ceg.trimmed("ejelnev").empty();
    session.close("ceg");

    // The same work as the reindex of forg alone: every tag dropped, the four built in order.
    store::Table& forg =
        session.open(entryOrNew(orgDir, "forg.dbf").string(), store::openOptions("forg", "", true));
    // Relies on the tag catalogue having an entry for `forg`.
    forg.rebuildIndex(store::knownTagsFor("forg")->tags);
    session.close("forg");

    c.messages.warning("Indítsa újra!", "A program most kilép.");
    session.closeAll();
    core::kilep(st, session, c.window);
}

} // namespace wz::masterdata
