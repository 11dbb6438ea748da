/*
 * Runs the FTP jobs: bringing in a newer program and starting the copier, replacing the item table
 * pair in DATA from an archive, and fetching one file into a folder. Each opens a connection,
 * changes to the set directory, fetches, and closes the handle before it returns. The result of a
 * get is not used: transferStopped tells of a stall or a cancel, and the presence of the file
 * tells the rest. The program and the tables are put to use only after their checks. Progress goes
 * to c.feedback and outcomes to c.messages.
 */
#include "service/update_jobs.h"

#include "core/platform/files.h"
#include "core/platform/process.h"
#include "core/rules/text.h"
#include "core/store/session.h"
#include "core/store/store_error.h"
#include "service/archive_7za.h"
#include "service/ftp_client.h"
#include "service/ftp_names.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace wz::service {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kFailedTitle = "Sikertelen!";

// The error_code form does not throw, so a file that is missing or cannot be deleted passes
// without a sign to the caller.
void removeQuietly(const fs::path& p) {
    std::error_code ec;
    fs::remove(p, ec);
}

// Opens the connection or reports the error kind; -1 when it failed.
int openConnection(UpdateContext& c, std::string_view stepText) {
    c.feedback.step(stepText);
    // A negative value is the error kind and picks the message. Callers only see -1, and then
    // there is no handle to close.
    const int h = c.ftp.open(c.settings.server, c.settings.user, c.settings.password);
    if (h < 0) {
        c.messages.warning(ftpOpenErrorText(h), kFtpOpenErrorTitle);
        return -1;
    }
    return h;
}

// After a call that may have stalled or been cancelled: says so and gives true when it did.
bool transferStopped(UpdateContext& c) {
    // Other failures give false without a message, so the caller must still test what it got. As
    // the message is shown here, callers return after true without showing their own.
    switch (c.ftp.lastFailure()) {
    case FtpFailure::NoAnswer:
        c.messages.warning(kFtpNoAnswerText, kFtpOpenErrorTitle);
        return true;
    case FtpFailure::Cancelled:
        c.messages.information(kFtpCancelledText, "");
        return true;
    default:
        return false;
    }
}

std::string missingDirectoryText(const UpdateContext& c) {
    return "Hiányzó könyvtár: FTP/" + std::string(core::trim(c.settings.directory)) + "!";
}

// A folder of its own beside the tables, so nothing unpacked touches them until checked.
fs::path makeUnpackFolder(const fs::path& dataDir) {
    // create_directory gives false without an error when the folder already exists, and the next
    // number is tried: ".letoltes_4321_0", then ".letoltes_4321_1" for process 4321. The process
    // id keeps two running programs apart. A place under dataDir also suits swapIn, since a rename
    // does not work across file systems.
    for (int i = 0;; ++i) {
        const fs::path p =
            dataDir / (".letoltes_" + std::to_string(::getpid()) + "_" + std::to_string(i));
        std::error_code ec;
        if (fs::create_directory(p, ec)) return p;
        if (ec || i > 100)
            throw store::StoreError(store::ErrorCode::Io, p.string(), "nem hozható létre");
    }
}

// The unpacked table must open with the store and have the source's item code.
bool tableOpens(const fs::path& dbf) {
    // The session is local, so it is gone before swapIn moves the file. A StoreError means an
    // unusable table; other exceptions pass through.
    try {
        store::Session session;
        store::OpenOptions o = store::openOptions("micikkek_uj");
        o.repairIndex = false;
        store::Table& t = session.open(dbf.string(), o);
        return t.fieldIndex("cikk") >= 0;
    } catch (const store::StoreError&) {
        return false;
    }
}

bool anyLinkIn(const fs::path& dir) {
    for (const core::DirEntry& e : core::listDirectory(dir))
        if (e.link) return true;
    return false;
}

// Only the last part of the member's path is compared, without regard to ASCII case, so
// "data/MICIKKEK.DBF" counts as "micikkek.dbf".
bool hasMember(const std::vector<std::string>& members, std::string_view name) {
    return std::any_of(members.begin(), members.end(), [&](const std::string& m) {
        return core::asciiUpper(fs::path(m).filename().string()) == core::asciiUpper(name);
    });
}

// The previous pair goes to ".db"/".cd", the checked new pair takes its place.
void swapIn(const fs::path& dataDir, const fs::path& newDbf, const fs::path& newCdx) {
    // The order matters: the older backup goes first, then the current pair takes the backup
    // names, and only then are the plain names free for the new pair. Without a current pair the
    // renames to backup names are skipped.
    for (const char* old : {"micikkek.db", "micikkek.cd"}) {
        if (auto e = core::findEntry(dataDir, old)) core::removeFile(*e);
    }
    if (auto e = core::findEntry(dataDir, "micikkek.dbf"))
        core::renameFile(*e, dataDir / "micikkek.db");
    if (auto e = core::findEntry(dataDir, "micikkek.cdx"))
        core::renameFile(*e, dataDir / "micikkek.cd");
    core::renameFile(newDbf, dataDir / "micikkek.dbf");
    core::renameFile(newCdx, dataDir / "micikkek.cdx");
}

} // namespace

std::string installedVersion(const fs::path& mainDir) {
    const auto e = core::findEntry(mainDir, kVersionFile);
    if (!e) return std::string(kNoVersion);
    std::ifstream in(*e, std::ios::binary);
    std::string v(4, '\0');
    in.read(v.data(), 4);
    // Just the first four bytes count, such as "0010". A shorter file is treated like a missing
    // one.
    if (in.gcount() != 4) return std::string(kNoVersion);
    return v;
}

// The version in the result stays empty until a program name was found on the server; from then on
// each return carries the version taken from that name.
ProgramUpdate updateProgram(UpdateContext& c, const fs::path& copier, const PublicKey& key,
                            std::string_view runningVersion) {
    // Tested before connecting, so nothing is downloaded that could not be installed.
    if (!core::fileExists(copier)) {
        c.messages.warning("Hiányzó modul!", copier.string());
        return {ProgramUpdateResult::MissingCopier, {}};
    }
    std::string installed = installedVersion(c.mainDir);
    // The higher of the recorded and the running version is the one to beat. With "0009" in the
    // file and "0010" running, an offered "0010" is not an update.
    if (isNewerVersion(runningVersion, installed)) installed = std::string(runningVersion);
    const int h = openConnection(c, "FTP megnyitása...");
    if (h < 0) return {ProgramUpdateResult::OpenFailed, {}};
    const bool found = c.ftp.setDirectory(h, core::trim(c.settings.directory));
    // Asked before found is looked at, because a stalled or cancelled call must not be reported as
    // a missing directory.
    if (transferStopped(c)) {
        c.ftp.close(h);
        return {ProgramUpdateResult::Stopped, {}};
    }
    if (!found) {
        c.messages.warning(missingDirectoryText(c), kFailedTitle);
        c.ftp.close(h);
        return {ProgramUpdateResult::MissingDirectory, {}};
    }
    c.feedback.step("Verzió keresés...");
    std::vector<std::string> names;
    // An empty name ends the list, and a broken transfer may end it too, so the names are used
    // only after transferStopped has said no.
    for (std::string n = c.ftp.findFirst(h, kProgramPattern); !n.empty(); n = c.ftp.findNext(h))
        names.push_back(n);
    if (transferStopped(c)) {
        c.ftp.close(h);
        return {ProgramUpdateResult::Stopped, {}};
    }
    // Descending text order puts the highest version first because the digits have a fixed width:
    // "wzelbor_240010.exe" comes before "wzelbor_240009.exe".
    std::sort(names.begin(), names.end(), std::greater<>());
    if (names.empty()) {
        // Nothing to hand over: no copier is started for a file that never arrived.
        c.ftp.close(h);
        c.messages.warning("Nincs újabb programfrissítés!", "");
        return {ProgramUpdateResult::NoNewer, {}};
    }
    const std::string newest = names.front();
    const std::string version = programVersion(newest);
    c.feedback.announce(version + ". frissítés indul...");

    const fs::path download = core::entryPath(c.mainDir, kDownloadedProgram);
    // The signature takes the local program's name plus the suffix, not the server's name.
    const fs::path signature = download.string() + std::string(kSignatureSuffix);
    // Nothing unverified stays in the main directory, whatever way this ends.
    auto discard = [&] {
        removeQuietly(download);
        removeQuietly(signature);
    };
    // Leftovers of an earlier run must go first, since the presence of the file is what later
    // proves that the download arrived.
    discard();
    c.ftp.get(h, newest, download);
    if (transferStopped(c)) {
        discard();
        c.ftp.close(h);
        return {ProgramUpdateResult::Stopped, version};
    }
    c.feedback.step("Ellenőrzés...");
    // A file that did not arrive and a version that is not newer end alike, with the same message
    // and result.
    if (!core::fileExists(download) || !isNewerVersion(version, installed)) {
        discard();
        c.messages.warning("Nincs újabb programfrissítés!", "");
        c.ftp.close(h);
        return {ProgramUpdateResult::NoNewer, version};
    }
    // A signature that is absent on the server is not a stop: no local file appears, and
    // verifySignature then answers Missing.
    c.ftp.get(h, newest + std::string(kSignatureSuffix), signature);
    // Kept in a variable so that the failure is read before close, which is one more call on the
    // same client.
    const bool stopped = transferStopped(c);
    c.ftp.close(h);
    if (stopped) {
        discard();
        return {ProgramUpdateResult::Stopped, version};
    }
    // The local file has a fixed name, so the server's name is passed along; the signed name and
    // version must fit that one.
    const SignedUpdate checked = verifySignature(download, signature, key, newest);
    if (checked.result != SignatureResult::Good) {
        // Whatever is not signed by the makers, as this name and version, never runs here.
        discard();
        c.messages.warning(checked.result == SignatureResult::Missing
                               ? "A programfájl aláírása hiányzik, a frissítés elmarad!"
                               : "A programfájl aláírása hibás, a frissítés elmarad!",
                           kFailedTitle);
        return {ProgramUpdateResult::SignatureRefused, version};
    }
    // The same question as before the signature was fetched, now put to the signed version, so the
    // decision to install rests on signed data.
    if (!isNewerVersion(checked.version, installed)) {
        discard();
        c.messages.warning("Nincs újabb programfrissítés!", "");
        return {ProgramUpdateResult::NoNewer, version};
    }
    c.feedback.step("Frissítés...");
    // The signature stays beside the program: the copier checks it again before it replaces
    // anything.
    if (!core::startProgram(copier, {}, false, c.mainDir).started) {
        discard();
        c.messages.warning("A frissítő program nem indítható: " + copier.string(), kFailedTitle);
        return {ProgramUpdateResult::CopierNotStarted, version};
    }
    // Written only after the copier has started; a failed start leaves the old number, and the
    // same version can be offered again. installedVersion reads these bytes back.
    std::ofstream(core::entryPath(c.mainDir, kVersionFile), std::ios::binary | std::ios::trunc)
        << version;
    return {ProgramUpdateResult::Started, version};
}

// Failures up to the download return at once. After the unpack folder exists, the outcome is
// collected in result instead, so that one shared ending cleans up and reports.
SourceDownloadResult downloadSource(UpdateContext& c, const fs::path& archiver,
                                    std::string_view period, const std::string& password) {
    if (!periodAccepted(period)) {
        c.messages.error("Hibáa időszak!", "");
        return SourceDownloadResult::BadPeriod;
    }
    const std::string name = sourceArchiveName(c.settings.file, period);
    const fs::path archive = core::entryPath(c.mainDir, name);
    // An archive left from before would pass for a fresh download in the test below. The source
    // copy goes too, and comes back only when the whole job succeeds.
    removeQuietly(archive);
    removeQuietly(core::entryPath(c.mainDir, kSourceCopy));
    const int h = openConnection(c, "FTP csatlakozás...");
    if (h < 0) return SourceDownloadResult::OpenFailed;
    const bool found = c.ftp.setDirectory(h, core::trim(c.settings.directory));
    if (transferStopped(c)) {
        c.ftp.close(h);
        return SourceDownloadResult::Stopped;
    }
    if (!found) {
        c.messages.warning("Hiányzó könyvtár: FTP/" + std::string(core::trim(c.settings.directory)),
                           "");
        c.ftp.close(h);
        return SourceDownloadResult::MissingDirectory;
    }
    c.feedback.step("Letöltés...");
    c.ftp.get(h, name, archive);
    const bool stopped = transferStopped(c);
    c.ftp.close(h);
    if (stopped) {
        removeQuietly(archive);
        return SourceDownloadResult::Stopped;
    }
    c.feedback.step("Ellenőrzés...");
    if (!core::fileExists(archive)) {
        c.messages.warning("Sikertelen letöltés!", "");
        return SourceDownloadResult::NotDownloaded;
    }
    c.feedback.step("Érvényesítés...");
    // findEntry supplies the folder as it is found on disk; the plain "DATA" is the fallback.
    const fs::path dataDir = core::findEntry(c.mainDir, "DATA").value_or(c.mainDir / "DATA");
    const fs::path unpack = makeUnpackFolder(dataDir);
    // Starts as Done, and each later check runs only while it still is, so the first failure
    // decides the message. A new check must not return early, or the unpack folder and the archive
    // would stay behind.
    SourceDownloadResult result = SourceDownloadResult::Done;
    // The members are listed before unpacking, so an archive lacking either table is turned away
    // without asking for its password. An empty list counts as damage.
    const std::vector<std::string> members = archiveMembers(archiver, archive);
    if (members.empty()) {
        result = SourceDownloadResult::Damaged;
    } else if (!hasMember(members, "micikkek.dbf") || !hasMember(members, "micikkek.cdx")) {
        result = SourceDownloadResult::MissingTables;
    } else {
        switch (unpackArchive(archiver, archive, password, unpack)) {
        case UnpackResult::Done:
            break;
        case UnpackResult::WrongPassword:
            result = SourceDownloadResult::WrongPassword;
            break;
        // An archiver that could not be started is reported like a damaged archive.
        case UnpackResult::NotStarted:
        case UnpackResult::Damaged:
            result = SourceDownloadResult::Damaged;
            break;
        }
    }
    // A member that is a link would put a way out of DATA in place of the table or its index.
    if (result == SourceDownloadResult::Done && anyLinkIn(unpack))
        result = SourceDownloadResult::Damaged;
    // Looked up even after a failure, when either may be empty; they are dereferenced only while
    // result is Done.
    const auto dbf = core::findEntry(unpack, "micikkek.dbf");
    const auto cdx = core::findEntry(unpack, "micikkek.cdx");
    if (result == SourceDownloadResult::Done) {
        // A wrong password may also leave an empty or tiny table behind.
        std::error_code ec;
        // The order guards the dereferences. A table of 1000 bytes is refused, while one of 1001
        // goes on to tableOpens. If file_size fails it gives the largest value, so tableOpens
        // decides then as well.
        if (!dbf || !cdx || fs::file_size(*dbf, ec) <= 1000 || !tableOpens(*dbf))
            result = SourceDownloadResult::WrongPassword;
    }
    if (result == SourceDownloadResult::Done) {
        // The tables change here and nowhere else in this job. The archive is copied afterwards,
        // so the copy stands for tables already in place.
        swapIn(dataDir, *dbf, *cdx);
        core::copyFile(archive, core::entryPath(c.mainDir, kSourceCopy));
    }
    std::error_code ec;
    // Runs for each outcome, before the message is shown. After a swap the pair has already left
    // this folder.
    fs::remove_all(unpack, ec);
    removeQuietly(archive);
    switch (result) {
    case SourceDownloadResult::Done:
        c.messages.information(
            "Ne felejtsen el a Törzsadatok / Átárazás mewnüpontban aktualizálni!",
            "A letöltés sikeres.");
        break;
    case SourceDownloadResult::WrongPassword:
        c.messages.warning("Sikertelen. ?Esetleg hibás hozzáférési jelszó?", "");
        break;
    case SourceDownloadResult::MissingTables:
        c.messages.warning("Az archívumban nincs micikkek.dbf és micikkek.cdx, a régi törzs "
                           "marad!",
                           "");
        break;
    // Only Damaged comes here; the results that returned earlier showed their own messages.
    default:
        c.messages.warning("Az állomány nincs az FTP-n, vagy hibás a letöltés!", "");
        break;
    }
    return result;
}

FileDownloadResult downloadFile(UpdateContext& c, std::string_view remoteName,
                                const fs::path& folder) {
    // Trimmed first, so a name of spaces alone counts as no name.
    const std::string name(core::trim(remoteName));
    if (name.empty()) {
        c.messages.error("Nincs fájlnév!", "");
        return FileDownloadResult::NoName;
    }
    // Only a plain name: the server must not choose where the file lands.
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
        name == "." || name == "..") {
        c.messages.warning("A letöltés nem sikerült!", "");
        return FileDownloadResult::Failed;
    }
    // The folder is not created, and without it no connection is opened.
    if (!core::directoryExists(folder)) {
        c.messages.warning("Nem létező könyvtár!", "");
        return FileDownloadResult::NoFolder;
    }
    const int h = openConnection(c, "FTP megnyitása...");
    if (h < 0) return FileDownloadResult::OpenFailed;
    const bool found = c.ftp.setDirectory(h, core::trim(c.settings.directory));
    if (transferStopped(c)) {
        c.ftp.close(h);
        return FileDownloadResult::Stopped;
    }
    if (!found) {
        c.messages.warning(missingDirectoryText(c), kFailedTitle);
        c.ftp.close(h);
        return FileDownloadResult::MissingDirectory;
    }
    // As the name has no separators and is not "." or "..", the target lies directly in the
    // folder.
    const fs::path target = folder / name;
    c.ftp.get(h, name, target);
    const bool stopped = transferStopped(c);
    c.ftp.close(h);
    // No message here, since transferStopped has already told the user why.
    if (stopped) return FileDownloadResult::Stopped;
    if (core::fileExists(target)) {
        c.messages.information("Sikeres letöltés", "");
        return FileDownloadResult::Done;
    }
    c.messages.warning("A letöltés nem sikerült!", "");
    return FileDownloadResult::Failed;
}

} // namespace wz::service
