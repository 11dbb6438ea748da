/*
 * Opens the tables of a settlement screen and turns a refused open into a message naming the
 * holder or the table. The result tables are first emptied one by one under a temporary alias,
 * then opened again under their working aliases, followed by the shared ones. SettlementHolder
 * keeps a small text file in the organisation directory while it lives, and heldElsewhere reads it
 * for its message. That note locks nothing: exclusion rests on the exclusive opens alone.
 */
#include "settlement/settlement_tables.h"

#include "core/schema/schema.h"
#include "core/store/store_error.h"

#include <fstream>
#include <pwd.h>
#include <sstream>
#include <unistd.h>

namespace wz::settlement {

namespace fs = std::filesystem;

namespace {

constexpr const char* kNoteName = "tbelszam_nyitva.txt";

std::string thisWorkstation() {
    // The zeroed buffer and the size less one keep the name terminated even if it is cut. A failed
    // or empty host name becomes "?", and a user without a passwd entry leaves the host alone.
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0 || !*host) std::snprintf(host, sizeof host, "?");
    std::string user;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_name) user = pw->pw_name;
    return user.empty() ? std::string(host) : std::string(host) + " (" + user + ")";
}

std::string tableName(const std::string& path) {
    return fs::path(path).stem().string();
}

[[noreturn]] void heldElsewhere(const std::string& orgDir, const store::StoreError& e,
                                bool resultTable) {
    // The note tells who holds the settlement, not who holds a shared table such as forg, so it is
    // consulted for result tables only. Without a note the message names the table.
    const std::string holder = resultTable ? SettlementHolder::holderOf(orgDir) : std::string();
    if (!holder.empty())
        throw SettlementInUse({}, "A TB elszámolás már nyitva van a(z) " + holder +
                                      " munkaállomáson. Próbálja újra, ha ott bezárták!");
    throw SettlementInUse({}, "A(z) " + tableName(e.file()) +
                                  " táblát egy másik munkaállomás vagy program kizárólagosan "
                                  "használja, ezért a TB elszámolás most nem nyitható meg. "
                                  "Próbálja később!");
}

// Emptied under exclusive use; created anew when missing or of an older layout. Nobody else
// can have it open while it is held exclusively, so replacing it takes nothing from anyone.
void empty(store::Session& session, const std::string& orgDir, const char* name) {
    const core::TableDefn& defn = core::tableDefn(name);
    const std::string path = core::tablePath(orgDir, name);
    std::error_code ec;
    if (!fs::exists(path, ec)) core::createTable(defn, path);
    store::OpenedTables scratch(session);
    store::Table* t = &scratch.open(path, "tbelszam_uj", "", true);
    if (!core::hasLayout(*t, defn)) {
        // The table must be closed before its file is replaced. This ends the use of the old
        // pointer, so `t` is taken anew from the second open.
        scratch.closeAll();
        core::createTable(defn, path);
        t = &scratch.open(path, "tbelszam_uj", "", true);
    }
    t->zap();
}

} // namespace

void openSettlement(store::Session& session, store::OpenedTables& tables,
                    const SettlementPlace& place) {
    // Lists only this call's tables, so a failure leaves open whatever the caller already had in
    // `tables`.
    std::string mine; // what this call opened, closed again on a failure
    auto open = [&](const std::string& dir, const char* name, const char* alias, const char* order,
                    bool exclusive) {
        mine += tables.kinyit(core::tablePath(dir, name), alias, order, exclusive);
    };
    const char* item = place.nineCharStamp ? "tbforg6" : "tbforg";
    // True while the result tables are being taken, false from forg on; it selects the message if
    // an open is refused.
    bool results = true;
    try {
        // Both item tables are emptied although one is opened below, so the unused layout keeps no
        // rows of an earlier run.
        for (const char* name : {"tbfej", "tbhiba", "tbforg", "tbforg6"})
            empty(session, place.orgDir, name);
        open(place.orgDir, "tbfej", "tbfej", "", true);
        open(place.orgDir, "tbhiba", "tbhiba", "", true);
        open(place.orgDir, item, "tbforg", "", true);
        results = false;
        open(place.orgDir, "forg", "forg", "datum", false);
        open(place.orgDir, "forgtet", "forgtet", "sorszam", false);
        open(place.orgDir, "cikkek", "cikkek", "cikk", false);
        open(place.orgDir, "ceg", "ceg", "", false);
        open(place.orgDir, "forghely", "forghely", "", false);
        if (place.withBno) open(place.dataDir, "bnotorzs", "bnotorzs", "bno", false);
    } catch (const store::StoreError& e) {
        session.becsuk(mine);
        // Only a table in use becomes SettlementInUse; other store errors pass on unchanged.
        if (e.code() != store::ErrorCode::InUse) throw;
        heldElsewhere(place.orgDir, e, results);
    } catch (...) {
        session.becsuk(mine);
        throw;
    }
}

// Overwrites an existing note, so make the holder only after openSettlement has succeeded;
// otherwise the real holder's name is lost.
SettlementHolder::SettlementHolder(const std::string& orgDir)
    : note_(fs::path(orgDir) / kNoteName), text_(thisWorkstation() + "\n") {
    // Only a help for the message of the next one: a note that cannot be written is no failure.
    std::ofstream(note_, std::ios::binary | std::ios::trunc) << text_;
}

SettlementHolder::~SettlementHolder() {
    std::ifstream in(note_, std::ios::binary);
    std::stringstream now;
    now << in.rdbuf();
    in.close();
    std::error_code ec;
    // Removed only if the content is still what was written here. A missing note reads as empty,
    // which never equals `text_` because that ends in a line feed.
    if (now.str() == text_) fs::remove(note_, ec);
}

std::string SettlementHolder::holderOf(const std::string& orgDir) {
    std::ifstream in(fs::path(orgDir) / kNoteName, std::ios::binary);
    std::string line;
    // A missing note and an empty one both give an empty name.
    if (!in || !std::getline(in, line)) return {};
    return line;
}

} // namespace wz::settlement
