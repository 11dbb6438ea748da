#include "core/schema/new_installation.h"

#include "core/error/error.h"
#include "core/rules/crypt.h"
#include "core/schema/schema.h"
#include "core/store/session.h"
#include "core/store/store_error.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <initializer_list>

namespace wz::core {

namespace {

namespace fs = std::filesystem;

// The tables every installation has; the diagnosis master is optional and comes with the
// fund's data, and the organisation's work tables are made when first needed.
constexpr std::initializer_list<const char*> kDataTables = {"oep",    "micikkek", "korrtip",
                                                            "engtip", "nyomtip",  "orszag"};
constexpr std::initializer_list<const char*> kOrganisationTables = {
    "ceg", "forghely", "cikkek", "forg", "forgtet", "tbfej", "tbforg", "tbforg6", "tbhiba"};

void makeDirectory(const std::string& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec)
        throw store::StoreError(store::ErrorCode::Io, dir,
                                "cannot create the directory: " + ec.message());
}

// A table of one record with the given texts: the root table and the organisation's `ceg`.
void createWithRecord(const std::string& path, std::string_view table,
                      std::initializer_list<std::pair<std::string_view, std::string>> values) {
    createTable(tableDefn(table), path);
    store::Session session;
    store::Table& t = session.open(path, store::openOptions("", "", true));
    t.appendBlank();
    for (const auto& [field, text] : values) t.replace(field, store::Value(text));
}

} // namespace

bool isSettlingCode(std::string_view code) {
    if (code.size() != 6) return false;
    for (char c : code)
        if (c < '0' || c > '9') return false;
    return true;
}

bool keptByEveryInstallation(std::string_view table) {
    std::string name(table);
    for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
    auto among = [&](auto&& names) {
        return std::any_of(std::begin(names), std::end(names),
                           [&](const char* n) { return name == n; });
    };
    // The settlement run makes these again every time.
    static const char* const kRunResults[] = {"tbfej", "tbforg", "tbforg6", "tbhiba"};
    return among(kDataTables) || (among(kOrganisationTables) && !among(kRunResults));
}

void createDataTables(const std::string& dataDir) {
    makeDirectory(dataDir);
    for (const char* name : kDataTables) createTable(tableDefn(name), tablePath(dataDir, name));
    createTable(xtbforgTemplateDefn(), tablePath(dataDir, "xtbforg"));
}

void createOrganisationTables(const std::string& orgDir) {
    makeDirectory(orgDir);
    for (const char* name : kOrganisationTables)
        createTable(tableDefn(name), tablePath(orgDir, name));
    createTable(xtbforgTemplateDefn(), tablePath(orgDir, "xtbforg"));
}

void createEmptyInstallation(const std::string& mainDir, std::string_view settlingCode) {
    if (!isSettlingCode(settlingCode))
        throw Error(mainDir, "not a settling code: " + std::string(settlingCode));
    std::error_code ec;
    // Never over an existing installation or anything else: the folder is new or empty.
    if (fs::exists(mainDir, ec) && !fs::is_empty(mainDir, ec))
        throw Error(mainDir, "the folder is not empty");
    makeDirectory(mainDir);
    const std::string orgName = "D" + std::string(settlingCode);
    createDataTables(mainDir + "/DATA");
    const std::string orgDir = mainDir + "/" + orgName;
    createOrganisationTables(orgDir);
    createWithRecord(tablePath(orgDir, "ceg"), "ceg", {{"tbkod", crypt(settlingCode)}});
    createWithRecord(tablePath(mainDir, "wzelbor"), "wzelbor", {{"aktdir", orgName}});
}

} // namespace wz::core
