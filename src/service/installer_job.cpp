/*
 * Copies a working installation into a new directory for one organisation, and sends the source
 * table to the update server. The build copies first and edits afterwards: the root table and the
 * organisation's table are opened in the new directory, so the ones in the main directory are not
 * written. The upload packs and signs locally before it opens a connection, and a failure ends it
 * with a result naming the stage.
 */
#include "service/installer_job.h"

#include "core/platform/files.h"
#include "core/platform/settings.h"
#include "core/rules/crypt.h"
#include "core/rules/text.h"
#include "core/schema/new_installation.h"
#include "core/store/io/ascii.h"
#include "core/store/session.h"
#include "core/store/store_error.h"
#include "core/store/transaction_guard.h"
#include "service/archive_7za.h"
#include "service/ftp_client.h"
#include "service/ftp_names.h"

#include <fstream>
#include <sstream>

namespace wz::service {

namespace fs = std::filesystem;

namespace {

// `ext` must be given in capitals and with its dot, since only the name is upper-cased. The name
// must be longer than the extension: "ceg.dbf" (7 characters) matches ".DBF", while a file called
// just ".dbf" (4, not more than 4) does not.
bool hasExtension(const std::string& name, std::string_view ext) {
    const std::string u = core::asciiUpper(name);
    return u.size() > ext.size() && u.compare(u.size() - ext.size(), ext.size(), ext) == 0;
}

// Every file of `from` that `take` accepts, into `to`; a missing folder gives nothing.
template <class Pred> void copyFiles(const fs::path& from, const fs::path& to, Pred take) {
    if (!core::directoryExists(from)) return;
    for (const core::DirEntry& e : core::listDirectory(from))
        if (!e.directory && take(e.name)) core::copyFile(from / e.name, to / e.name);
}

void makeDirectory(const fs::path& dir, core::Messages& messages) {
    std::error_code ec;
    if (fs::is_directory(dir, ec)) return;
    if (!fs::create_directories(dir, ec) || ec)
        messages.warning(dir.string() + "  létrehozása sikertelen+", "");
}

// An empty table gets a record first, because replace needs a current one to write to; the append
// and the field go in under one commit.
void setRootDirectory(const fs::path& rootTable, const std::string& orgDirName) {
    store::Session s;
    store::Table& t = s.open(rootTable.string(), store::openOptions("wzelbor_uj", "", true));
    store::TransactionGuard tx(s);
    t.goTop();
    if (t.eof()) t.appendBlank();
    t.replace("aktdir", store::Value(orgDirName));
    tx.commit();
}

// Overwrites the first record, or a new one in an empty table; fields not named here keep what
// they held. `code` must come trimmed already, as it goes through core::crypt as it stands.
void fillOrganisation(const fs::path& cegTable, const NewOrganisation& org,
                      const std::string& code) {
    store::Session s;
    store::Table& t = s.open(cegTable.string(), store::openOptions("ceg_uj", "", true));
    store::TransactionGuard tx(s);
    t.goTop();
    if (t.eof()) t.appendBlank();
    t.replace("gyfnev", store::Value(std::string(core::trim(org.name))));
    t.replace("tulnev", store::Value(std::string(".")));
    t.replace("irsz", store::Value(std::string(core::trim(org.zip))));
    t.replace("varos", store::Value(std::string(core::trim(org.city))));
    t.replace("utca", store::Value(std::string(core::trim(org.street))));
    t.replace("tbkod", store::Value(core::crypt(code)));
    t.replace("tbsorsz", store::Value(store::Decimal::fromInt(1)));
    // An empty close date makes the first start ask for the first-run settings.
    t.replace("tbzar", store::Value(store::Date{}));
    tx.commit();
}

} // namespace

// The trimmed code names the directory: with drive "/mnt/x" and code " 123456 " the result is
// "/mnt/x/wzelbor_install", with "D123456" inside it and in the root table.
fs::path buildInstallation(const fs::path& mainDir, const NewOrganisation& org,
                           core::Messages& messages) {
    const std::string code(core::trim(org.code));
    const fs::path inst = org.drive / "wzelbor_install";
    const std::string orgName = "D" + code;
    const fs::path orgDir = inst / orgName;
    const fs::path dataDir = inst / "DATA";
    makeDirectory(inst, messages);
    makeDirectory(orgDir, messages);
    makeDirectory(dataDir, messages);

    if (auto futtato = core::findEntry(mainDir, "futtato"))
        copyFiles(*futtato, inst, [](const std::string&) { return true; });
    for (const char* program : {"wzelbor.exe", "wzelbor"})
        if (auto p = core::findEntry(mainDir, program)) core::copyFile(*p, inst / p->filename());
    // The name tests ignore case: "g_menu.jpg" and "wzelbor.dbf" are taken, "G_menu.png" and other
    // tables are not.
    copyFiles(mainDir, inst, [](const std::string& n) {
        const std::string u = core::asciiUpper(n);
        return u == "WZELBOR.DBF" || (u.starts_with("G_") && hasExtension(n, ".JPG"));
    });
    // Has to follow the copy above, as it looks for the root table in the new directory; when
    // there is none, nothing is set.
    if (auto root = core::findEntry(inst, "wzelbor.dbf")) setRootDirectory(*root, orgName);

    auto tablesOnly = [](const std::string& n) {
        return hasExtension(n, ".DBF") || hasExtension(n, ".CDX");
    };
    if (auto data = core::findEntry(mainDir, "DATA")) copyFiles(*data, dataDir, tablesOnly);
    if (auto tmpl = core::findEntry(mainDir, "_D000000")) {
        copyFiles(*tmpl, orgDir, [&](const std::string& n) {
            return tablesOnly(n) || core::asciiUpper(n).starts_with("WZELBOR.");
        });
    } else {
        // Without the template the organisation starts from the schema's empty tables.
        core::createOrganisationTables(orgDir.string());
    }
    fillOrganisation(core::entryPath(orgDir, "ceg.dbf"), org, code);
    messages.warning("Sikeres installálás !", inst.string());
    return inst;
}

// A file that exists decides alone: if it is blank, the result is empty and the setting is not
// consulted.
std::string uploadServer(const fs::path& mainDir) {
    if (auto e = core::findEntry(mainDir, "szerver.txt")) {
        std::ifstream in(*e, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return std::string(core::trim(s.str()));
    }
    return core::settingValue(mainDir, "feltoltoszerver");
}

void saveUploadServer(const fs::path& mainDir, const std::string& server) {
    const fs::path file = core::entryPath(mainDir, "szerver.txt");
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << core::trim(server);
    // Stream errors stick, so this one check after the flush covers a failed open, a failed write
    // and data still in the buffer.
    if (!out.flush()) throw store::StoreError(store::ErrorCode::Io, file.string(), "nem írható");
}

UploadResult uploadSource(const fs::path& mainDir, const SourceUpload& upload,
                          const fs::path& archiver, FtpClient& ftp, core::Messages& messages,
                          UpdateFeedback& feedback) {
    const fs::path dataDir = core::findEntry(mainDir, "DATA").value_or(mainDir / "DATA");
    const auto dbf = core::findEntry(dataDir, "micikkek.dbf");
    const auto cdx = core::findEntry(dataDir, "micikkek.cdx");
    if (upload.password.empty() || !dbf || !cdx) return UploadResult::NotRun;
    const fs::path archive = core::entryPath(dataDir, "micikkek.zip");
    std::error_code ec;
    fs::remove(archive, ec); // 7za would add to an old archive
    if (!packArchive(archiver, archive, upload.password, {*dbf, *cdx})) {
        messages.warning("A feltöltés sikertelen!", "");
        return UploadResult::PackFailed;
    }
    const fs::path signature = archive.string() + std::string(kSignatureSuffix);
    // A signature left by an earlier signed upload would otherwise be found by the exists test
    // below and sent with an archive it does not belong to.
    fs::remove(signature, ec);
    if (!upload.signingKey.empty()) {
        const auto key = readSecretKey(upload.signingKey);
        if (!key || !signFile(archive, *key, signature)) {
            messages.warning("Az aláíró kulcs nem olvasható: " + upload.signingKey.string(), "");
            return UploadResult::PackFailed;
        }
    }
    feedback.step("FTP megnyitása...");
    // A negative value is an error code, not a handle, so there is nothing to close. Once the
    // handle is valid, the returns below close it first.
    const int h = ftp.open(upload.server, upload.user, upload.userPassword);
    if (h < 0) {
        messages.warning(ftpOpenErrorText(h), kFtpOpenErrorTitle);
        return UploadResult::OpenFailed;
    }
    feedback.step("Könyvtárváltás...");
    if (!ftp.setDirectory(h, "LETWZELBOR")) {
        messages.warning("Könyvtárhiba: LETWZELBOR", "FTP hiba");
        ftp.close(h);
        return UploadResult::MissingDirectory;
    }
    feedback.step("Letöltés...");
    bool ok = ftp.put(h, archive, "micikkek.zip");
    // The signature follows only after the archive went up; if it fails, the result is Failed
    // although the archive has already been put.
    if (ok && fs::exists(signature))
        ok = ftp.put(h, signature, "micikkek.zip" + std::string(kSignatureSuffix));
    ftp.close(h);
    messages.warning(ok ? "A feltöltés sikeres." : "A feltöltés sikertelen!", "");
    return ok ? UploadResult::Done : UploadResult::Failed;
}

} // namespace wz::service
