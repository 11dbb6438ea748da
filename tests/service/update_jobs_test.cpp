// Every job of the update screen, and the FTP client under it, against a real FTP server on the
// loopback address with the real 7za.
#include "service/update_jobs.h"

#include "core/platform/files.h"
#include "core/platform/process.h"
#include "core/store/session.h"
#include "service/archive_7za.h"
#include "service/ftp_client.h"
#include "service/ftp_names.h"
#include "service/ftp_server_fixture.h"
#include "support/installation.h"
#include "support/scripted_messages.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <thread>

namespace wz::service {
namespace {

namespace fs = std::filesystem;

// Used both to pack the archives and to unpack them, so only the cases that pass something else
// meet a password error.
constexpr const char* kArchivePassword = "jelszo";

// Puts steps and announcements into one list in the order they come, so a test can compare the
// whole course of a job. The text is copied, because a view need not outlive the call.
struct Steps : UpdateFeedback {
    std::vector<std::string> shown;
    void step(std::string_view t) override { shown.emplace_back(t); }
    void announce(std::string_view t) override { shown.emplace_back(t); }
};

// The stream is a temporary, closed at the end of the statement, so the bytes are on disk before
// the next line signs, packs or runs the file.
void writeFile(const fs::path& p, std::string_view bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// A source table of `rows` items, each coded prefix + number.
void sourceTable(test::InstallationBuilder& b, const std::string& dir, const std::string& prefix,
                 int rows) {
    // The prefix marks where a table came from: "UJ" with 3 rows gives UJ0, UJ1 and UJ2. The tests
    // use it to tell the downloaded table from the one it replaces.
    b.tables(dir, {"micikkek"});
    auto f = b.rows(dir, "micikkek");
    for (int i = 0; i < rows; ++i)
        f.row().set("cikk", prefix + std::to_string(i)).set("cikknev", "Termék");
    f.finish();
}

// Tells which table lies under a name by its first item. Index repair is switched off so that
// looking does not change the files under test; the function is also used on the copy set aside as
// micikkek.db.
std::string firstItem(const fs::path& dbf) {
    store::Session s;
    store::OpenOptions o = store::openOptions("m");
    o.repairIndex = false;
    store::Table& t = s.open(dbf.string(), o);
    t.goTop();
    return t.trimmed("cikk");
}

bool pack(const fs::path& archive, const std::string& password,
          const std::vector<fs::path>& files) {
    return packArchive("7za", archive, password, files);
}

// The server's folder, built once: program versions with good, bad and missing signatures in
// directories of their own, and source archives with each fault.
class UpdateServer : public ::testing::Test {
protected:
    // Runs once for all tests of the fixture, since signing, packing and starting a server for
    // each would be slow. The folder is therefore shared, and a test that adds to it has to take
    // its file away again.
    static void SetUpTestSuite() {
        root_ = new test::InstallationBuilder;
        const fs::path r = root_->main();
        ASSERT_TRUE(makeKeyPair(r / "key.secret", r / "key.public"));
        ASSERT_TRUE(makeKeyPair(r / "other.secret", r / "other.public"));
        // Programs signed with the first key are the ones the tests expect to pass. The second
        // pair exists only to make a well-formed signature by the wrong key.
        const auto secret = *readSecretKey(r / "key.secret");
        const auto other = *readSecretKey(r / "other.secret");
        std::ifstream in(r / "key.public");
        std::string hex;
        in >> hex;
        key_ = *parsePublicKey(hex);

        const fs::path let = root_->tmp.mkdir("srv/LETWZELBOR");
        // The versions are written out of order, and 0010 is not the last one, so the newest has
        // to be found by comparing and not by position.
        for (const char* v : {"0007", "0010", "0009"}) {
            const fs::path p = let / ("wzelbor_24" + std::string(v) + ".exe");
            writeFile(p, std::string("program ") + v);
            ASSERT_TRUE(signFile(p, secret, p.string() + ".sig"));
        }
        const fs::path bad = root_->tmp.mkdir("srv/ROSSZ");
        writeFile(bad / "wzelbor_240010.exe", "program 0010, changed");
        // Signed after the bytes were written, so content and signature agree and only the key is
        // wrong.
        ASSERT_TRUE(signFile(bad / "wzelbor_240010.exe", other, (bad / "wzelbor_240010.exe.sig")));
        // An older program, validly signed as itself, served under a newer name.
        const fs::path replay = root_->tmp.mkdir("srv/REGI");
        // The signature records the name the program has when it is signed. It must therefore be
        // signed as 240007 and renamed afterwards; renamed first, it would be validly signed as
        // 24ZZZZ. The signature file gets the new name at once so that the two are found as a
        // pair.
        writeFile(replay / "wzelbor_240007.exe", "program 0007");
        ASSERT_TRUE(
            signFile(replay / "wzelbor_240007.exe", secret, replay / "wzelbor_24ZZZZ.exe.sig"));
        fs::rename(replay / "wzelbor_240007.exe", replay / "wzelbor_24ZZZZ.exe");
        const fs::path none = root_->tmp.mkdir("srv/NINCS");
        writeFile(none / "wzelbor_240010.exe", "program 0010");
        // An empty directory, for the case where the server has no program at all.
        root_->tmp.mkdir("srv/URES");

        const std::string src = root_->tmp.mkdir("src");
        sourceTable(*root_, src, "UJ", 3);
        const fs::path dbf = src + "/micikkek.dbf";
        const fs::path cdx = src + "/micikkek.cdx";
        // The one complete archive: table and index, packed with the expected password.
        ASSERT_TRUE(pack(let / "micikkek_24_03.zip", kArchivePassword, {dbf, cdx}));
        std::ifstream good(let / "micikkek_24_03.zip", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(good)), {});
        // The first half of the good archive, as a broken transfer would leave it.
        writeFile(let / "micikkek_24_04.zip", bytes.substr(0, bytes.size() / 2));
        // Opens with the right password but lacks the index.
        ASSERT_TRUE(pack(let / "micikkek_24_05.zip", kArchivePassword, {dbf}));
        writeFile(let / "egyeb.txt", "other file");
        // The table, and the index as a link to a file outside: unpacked, it would be written
        // through at the next reindex.
        const std::string linkZip = "/usr/bin/python3 -c 'import sys, zipfile\n"
                                    "z = zipfile.ZipFile(sys.argv[1], \"w\")\n"
                                    "z.write(sys.argv[2], \"micikkek.dbf\")\n"
                                    "i = zipfile.ZipInfo(\"micikkek.cdx\")\n"
                                    "i.create_system = 3\n"
                                    "i.external_attr = 0o120777 << 16\n"
                                    "z.writestr(i, sys.argv[3])\n"
                                    "z.close()' " +
                                    (let / "micikkek_24_06.zip").string() + " " + dbf.string() +
                                    " " + (r / "kint.txt").string();
        // In the script above, the high half of the external attributes holds the Unix file mode,
        // and 0o120777 is that of a symbolic link. The bytes of such a member are the path it
        // points to, here this file. Its content is compared at the end of the failure test to
        // show that nothing was written through the link.
        writeFile(r / "kint.txt", "outside");
        ASSERT_EQ(std::system(linkZip.c_str()), 0);
        // Started last, when everything it serves is in place. Directory names in the tests are
        // relative to srv.
        server_ = new test::FtpServer(r / "srv");
    }
    static void TearDownTestSuite() {
        // The server goes before the directory it serves from.
        delete server_;
        delete root_;
    }

    // Each test gets its own installation with a current table coded REGI0 to REGI2, and settings
    // that work. Tests then change only the setting they are about.
    void SetUp() override {
        data_ = main_.data();
        sourceTable(main_, data_, "REGI", 3);
        settings_.server = server_->address();
        settings_.user = test::FtpServer::kUser;
        settings_.password = test::FtpServer::kPassword;
        settings_.directory = "LETWZELBOR";
        settings_.file = "micikkek";
    }

    // Tests change settings_ first and build a new context afterwards, so a change holds whether
    // or not the context keeps a copy.
    UpdateContext context() { return {main_.main(), settings_, *ftp_, messages_, steps_}; }
    fs::path mainDir() const { return main_.main(); }
    std::vector<test::ShownMessage> shown() const { return messages_.shown; }

    // A copier that only says it ran.
    fs::path fakeCopier() {
        // The script writes to a relative path, so the mark appearing in the main directory also
        // shows that the copier was started there. It needs the execute permission to be started
        // at all.
        const fs::path p = mainDir() / "execopy";
        writeFile(p, "#!/bin/sh\necho ran > copier.ran\n");
        fs::permissions(p, fs::perms::owner_all);
        return p;
    }

    // The copier runs as a process of its own and may still be starting when the update job
    // returns, so its mark is polled for every 10 ms, for up to 10 seconds.
    static bool waitForFile(const fs::path& p) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!fs::exists(p)) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

    // The static members belong to the whole suite. The others are new for each test, because the
    // test framework builds a new fixture object every time, so messages and steps start empty.
    static inline test::InstallationBuilder* root_ = nullptr;
    static inline test::FtpServer* server_ = nullptr;
    static inline PublicKey key_{};
    test::InstallationBuilder main_;
    std::string data_;
    FtpSettings settings_;
    std::unique_ptr<FtpClient> ftp_ = makeCurlFtpClient(FtpTls::Never);
    test::ScriptedMessages messages_;
    Steps steps_;
};

using test::ShownMessage;

TEST_F(UpdateServer, ClientFindsGetsAndPutsFilesAndRefusesWhatIsNotThere) {
    // The blanks around the user name are deliberate: the client has to trim them, or the login
    // would fail.
    const int h = ftp_->open(server_->address(), " letolto ", "titok");
    ASSERT_GE(h, 0);
    // A refused directory must leave the connection usable, as the next line goes on with the same
    // handle.
    EXPECT_FALSE(ftp_->setDirectory(h, "NINCSILYEN"));
    ASSERT_TRUE(ftp_->setDirectory(h, "LETWZELBOR"));
    std::vector<std::string> names;
    // The handle keeps the state of the listing: findFirst starts it, findNext goes on, and an
    // empty name ends it.
    for (auto n = ftp_->findFirst(h, kProgramPattern); !n.empty(); n = ftp_->findNext(h))
        names.push_back(n);
    // A server may list files in whatever order, so the names are sorted before comparing. The
    // result also shows that the pattern leaves out the .sig files and the archives beside the
    // programs.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"wzelbor_240007.exe", "wzelbor_240009.exe",
                                               "wzelbor_240010.exe"}));
    EXPECT_EQ(ftp_->findFirst(h, "nincs_????.txt"), "");
    ftp_->get(h, "egyeb.txt", mainDir() / "egyeb.txt");
    EXPECT_TRUE(fs::exists(mainDir() / "egyeb.txt"));
    ftp_->get(h, "hianyzik.txt", mainDir() / "hianyzik.txt");
    // A failed transfer must not leave an empty file behind, since its presence would look like a
    // finished download.
    EXPECT_FALSE(fs::exists(mainDir() / "hianyzik.txt"));
    ASSERT_TRUE(ftp_->put(h, mainDir() / "egyeb.txt", "feltoltve.txt"));
    EXPECT_TRUE(fs::exists(root_->tmp / "srv/LETWZELBOR/feltoltve.txt"));
    ftp_->close(h);
    // The upload went into the folder shared by the suite, so it is taken out again for the tests
    // that follow.
    fs::remove(root_->tmp / "srv/LETWZELBOR/feltoltve.txt");
}

TEST_F(UpdateServer, OpenReportsEachErrorKind) {
    // A loopback port nobody listens on gives a refused connection at once, without waiting for a
    // timeout.
    EXPECT_EQ(
        ftp_->open("127.0.0.1:" + std::to_string(test::unusedLoopbackPort()), "letolto", "titok"),
        kFtpNoConnection);
    EXPECT_EQ(ftp_->open(server_->address(), "idegen", "titok"), kFtpUnknownUser);
    EXPECT_EQ(ftpOpenErrorText(kFtpNoConnection), "Nincs FTP kapcsolat.");
    // A code without a text of its own falls back to the general message.
    EXPECT_EQ(ftpOpenErrorText(-7), "Ismeretlen hiba.");
}

TEST_F(UpdateServer, NewestSignedProgramIsHandedToTheCopier) {
    // aktver.txt holds the installed version. With 0009 installed and 0007, 0009 and 0010 on the
    // server, only 0010 is newer.
    writeFile(mainDir() / "aktver.txt", "0009");
    auto c = context();
    const ProgramUpdate u = updateProgram(c, fakeCopier(), key_);
    EXPECT_EQ(u.result, ProgramUpdateResult::Started);
    EXPECT_EQ(u.version, "0010");
    EXPECT_TRUE(shown().empty());
    // The order matters: the signature check comes before the program is handed over.
    EXPECT_EQ(steps_.shown, (std::vector<std::string>{"FTP megnyitása...", "Verzió keresés...",
                                                      "0010. frissítés indul...", "Ellenőrzés...",
                                                      "Frissítés..."}));
    std::ifstream program(mainDir() / std::string(kDownloadedProgram));
    std::string text;
    std::getline(program, text);
    EXPECT_EQ(text, "program 0010");
    EXPECT_EQ(installedVersion(mainDir()), "0010");
    EXPECT_TRUE(waitForFile(mainDir() / "copier.ran"));
}

TEST_F(UpdateServer, ProgramUpdateRefusals) {
    struct Case {
        const char* name;
        std::string directory;
        std::string user;
        const char* installed;
        ProgramUpdateResult result;
        ShownMessage message;
        // Placed last with a default, so that only the case about the running program has to give
        // it. There aktver.txt says 0000 but the program itself is 0010, and the offered 0010 is
        // still refused as not newer.
        const char* running = "0000";
    } cases[] = {
        {"same version",
         "LETWZELBOR",
         "letolto",
         "0010",
         ProgramUpdateResult::NoNewer,
         {"warning", "Nincs újabb programfrissítés!", ""}},
        {"none on server",
         "URES",
         "letolto",
         "0000",
         ProgramUpdateResult::NoNewer,
         {"warning", "Nincs újabb programfrissítés!", ""}},
        {"not newer than the running program",
         "LETWZELBOR",
         "letolto",
         "0000",
         ProgramUpdateResult::NoNewer,
         {"warning", "Nincs újabb programfrissítés!", ""},
         "0010"},
        {"an older program under a newer name",
         "REGI",
         "letolto",
         "0010",
         ProgramUpdateResult::SignatureRefused,
         {"warning", "A programfájl aláírása hibás, a frissítés elmarad!", "Sikertelen!"}},
        {"wrong signature",
         "ROSSZ",
         "letolto",
         "0000",
         ProgramUpdateResult::SignatureRefused,
         {"warning", "A programfájl aláírása hibás, a frissítés elmarad!", "Sikertelen!"}},
        {"no signature",
         "NINCS",
         "letolto",
         "0000",
         ProgramUpdateResult::SignatureRefused,
         {"warning", "A programfájl aláírása hiányzik, a frissítés elmarad!", "Sikertelen!"}},
        {"missing directory",
         "HIANYZO",
         "letolto",
         "0000",
         ProgramUpdateResult::MissingDirectory,
         {"warning", "Hiányzó könyvtár: FTP/HIANYZO!", "Sikertelen!"}},
        {"wrong user",
         "LETWZELBOR",
         "idegen",
         "0000",
         ProgramUpdateResult::OpenFailed,
         {"warning", "Ismeretlen FTP felhasználónév.", "A szerver nem elérhető!"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // All cases use one installation, so the messages are cleared and the installed version is
        // written anew each time. For REGI it is 0010: ZZZZ sorts after it, so the program is
        // fetched as newer and is stopped only by its signature.
        messages_.shown.clear();
        writeFile(mainDir() / "aktver.txt", k.installed);
        settings_.directory = k.directory;
        settings_.user = k.user;
        auto c = context();
        EXPECT_EQ(updateProgram(c, fakeCopier(), key_, k.running).result, k.result);
        EXPECT_EQ(shown(), std::vector<ShownMessage>{k.message});
        // A refused program must not stay in the main directory, where it could later be taken for
        // a good one. The recorded version stays too, or the next attempt would find nothing
        // newer.
        EXPECT_FALSE(fs::exists(mainDir() / std::string(kDownloadedProgram)));
        EXPECT_FALSE(fs::exists(mainDir() / (std::string(kDownloadedProgram) + ".sig")));
        EXPECT_EQ(installedVersion(mainDir()), k.installed);
    }
    // The copier was present in every case, so its missing mark shows that no refusal came after
    // the handover.
    EXPECT_FALSE(fs::exists(mainDir() / "copier.ran"));
}

TEST_F(UpdateServer, ProgramUpdateNeedsTheCopierAndTheServer) {
    auto c = context();
    // Nothing has created the copier yet. Without it a download would be of no use, so it is
    // looked for before the connection.
    EXPECT_EQ(updateProgram(c, mainDir() / "execopy", key_).result,
              ProgramUpdateResult::MissingCopier);
    EXPECT_EQ(shown(), (std::vector<ShownMessage>{
                           {"warning", "Hiányzó modul!", (mainDir() / "execopy").string()}}));
    EXPECT_TRUE(steps_.shown.empty()); // no connection was tried
    messages_.shown.clear();
    settings_.server = "127.0.0.1:" + std::to_string(test::unusedLoopbackPort());
    auto down = context();
    // Now the copier exists, so the job gets as far as the connection and fails there.
    EXPECT_EQ(updateProgram(down, fakeCopier(), key_).result, ProgramUpdateResult::OpenFailed);
    EXPECT_EQ(shown(), (std::vector<ShownMessage>{
                           {"warning", "Nincs FTP kapcsolat.", "A szerver nem elérhető!"}}));
}

TEST_F(UpdateServer, SourceArchiveIsUnpackedCheckedAndSwappedIn) {
    auto c = context();
    // The period becomes part of the file name: 24/03 asks for micikkek_24_03.zip.
    EXPECT_EQ(downloadSource(c, "7za", "24/03", kArchivePassword), SourceDownloadResult::Done);
    EXPECT_EQ(shown(), (std::vector<ShownMessage>{
                           {"information",
                            "Ne felejtsen el a Törzsadatok / Átárazás mewnüpontban aktualizálni!",
                            "A letöltés sikeres."}}));
    // The new table begins with UJ0, and the old one, beginning with REGI0, is kept beside it with
    // the last letter of its extension dropped. The index is set aside in the same way, as .cd.
    EXPECT_EQ(firstItem(data_ + "/micikkek.dbf"), "UJ0");
    EXPECT_EQ(firstItem(data_ + "/micikkek.db"), "REGI0");
    EXPECT_TRUE(fs::exists(data_ + "/micikkek.cd"));
    // The archive is kept under a fixed name without the period, and no file remains under the
    // name it has on the server.
    EXPECT_TRUE(fs::exists(mainDir() / "r_micikkek.zip"));
    EXPECT_FALSE(fs::exists(mainDir() / "micikkek_24_03.zip"));
    // Nothing of the unpacking is left beside the tables.
    for (const auto& e : fs::directory_iterator(data_))
        EXPECT_TRUE(e.is_regular_file()) << e.path();
}

TEST_F(UpdateServer, FailedSourceDownloadLeavesTheCurrentTableAsItWas) {
    struct Case {
        const char* name;
        const char* period;
        const char* password;
        SourceDownloadResult result;
        ShownMessage message;
    } cases[] = {
        {"wrong password",
         "24/03",
         "rossz",
         SourceDownloadResult::WrongPassword,
         {"warning", "Sikertelen. ?Esetleg hibás hozzáférési jelszó?", ""}},
        {"no password",
         "24/03",
         "",
         SourceDownloadResult::WrongPassword,
         {"warning", "Sikertelen. ?Esetleg hibás hozzáférési jelszó?", ""}},
        {"damaged archive",
         "24/04",
         kArchivePassword,
         SourceDownloadResult::Damaged,
         {"warning", "Az állomány nincs az FTP-n, vagy hibás a letöltés!", ""}},
        {"index missing",
         "24/05",
         kArchivePassword,
         SourceDownloadResult::MissingTables,
         {"warning", "Az archívumban nincs micikkek.dbf és micikkek.cdx, a régi törzs marad!", ""}},
        {"a member that is a link",
         "24/06",
         kArchivePassword,
         SourceDownloadResult::Damaged,
         {"warning", "Az állomány nincs az FTP-n, vagy hibás a letöltés!", ""}},
        {"no such month",
         "24/13",
         kArchivePassword,
         SourceDownloadResult::NotDownloaded,
         {"warning", "Sikertelen letöltés!", ""}},
        {"period too early",
         "22/12",
         kArchivePassword,
         SourceDownloadResult::BadPeriod,
         {"error", "Hibáa időszak!", ""}},
    };
    // The cases share one data directory, so damage done by one would show in the next as well.
    // 24/13 passes the period check and fails only because the server has no such file, while
    // 22/12 is refused as a period.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        messages_.shown.clear();
        auto c = context();
        EXPECT_EQ(downloadSource(c, "7za", k.period, k.password), k.result);
        EXPECT_EQ(shown(), std::vector<ShownMessage>{k.message});
        // A first item of REGI0 and no micikkek.db together show that the swap was not even begun:
        // the old table was neither replaced nor moved aside and back.
        EXPECT_EQ(firstItem(data_ + "/micikkek.dbf"), "REGI0");
        EXPECT_TRUE(fs::exists(data_ + "/micikkek.cdx"));
        EXPECT_FALSE(fs::exists(data_ + "/micikkek.db"));
        EXPECT_FALSE(fs::exists(mainDir() / "r_micikkek.zip"));
        // exists() follows links, so the check above would also accept a link to an existing file.
        // symlink_status looks at the entry itself.
        EXPECT_FALSE(fs::is_symlink(fs::symlink_status(data_ + "/micikkek.cdx")));
    }
    // Checked after all cases, the one with the link among them: the file outside kept its
    // content.
    EXPECT_EQ(core::readFileBytes(fs::path(root_->main()) / "kint.txt"), "outside");
    settings_.directory = "HIANYZO";
    messages_.shown.clear();
    auto c = context();
    EXPECT_EQ(downloadSource(c, "7za", "24/03", kArchivePassword),
              SourceDownloadResult::MissingDirectory);
    EXPECT_EQ(shown(),
              (std::vector<ShownMessage>{{"warning", "Hiányzó könyvtár: FTP/HIANYZO", ""}}));
}

TEST_F(UpdateServer, OtherFileLandsInTheChosenFolderUnderItsOwnName) {
    const fs::path folder = main_.tmp.mkdir("ide");
    auto c = context();
    // The blanks around the name are trimmed for the request and for the file written.
    EXPECT_EQ(downloadFile(c, " egyeb.txt ", folder), FileDownloadResult::Done);
    EXPECT_TRUE(fs::exists(folder / "egyeb.txt"));
    EXPECT_EQ(downloadFile(c, "nincs.txt", folder), FileDownloadResult::Failed);
    // A name that leads out of the chosen folder is refused. The folder lies directly in the
    // temporary directory, so a file written through ".." would turn up there, which the next
    // check rules out.
    EXPECT_EQ(downloadFile(c, "../egyeb.txt", folder), FileDownloadResult::Failed);
    EXPECT_FALSE(fs::exists(main_.tmp / "egyeb.txt"));
    EXPECT_EQ(downloadFile(c, "", folder), FileDownloadResult::NoName);
    // One message for each of the four calls, in order. The missing file and the refused path read
    // the same to the user.
    EXPECT_EQ(shown(), (std::vector<ShownMessage>{{"information", "Sikeres letöltés", ""},
                                                  {"warning", "A letöltés nem sikerült!", ""},
                                                  {"warning", "A letöltés nem sikerült!", ""},
                                                  {"error", "Nincs fájlnév!", ""}}));
}

// The copier checks the download itself: only a program signed as what it is replaces the
// installed one; anything else is deleted and the old program stays.
TEST(UpdateCopier, ReplacesTheProgramOnlyWithASignedOneAfterItEnded) {
    const struct {
        const char* name;
        bool sign;
        std::string tamper; // appended after signing
        bool replaced;
    } cases[] = {
        {"signed", true, "", true},
        {"unsigned", false, "", false},
        {"changed after signing", true, "echo extra\n", false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        test::TempDir dir;
        ASSERT_TRUE(makeKeyPair(dir / "k.secret", dir / "k.public"));
        std::ifstream pub(dir / "k.public");
        std::string hex;
        pub >> hex;
        // The copier is a separate program and cannot be handed a key, so the test key reaches it
        // through the setting in the directory it runs in.
        dir.write("wzelbor.ini", "frisskulcs=" + hex + "\r\n");
        dir.write("wzelbor", "old program");
        // Signed under the server's name, as the update screen downloads it.
        const fs::path served = dir / "wzelbor_240010.exe";
        // The new program is a script that leaves a file called restarted, which proves that it
        // was not only put in place but also started.
        writeFile(served, "#!/bin/sh\necho again > restarted\n");
        if (k.sign) {
            // Signed while it still has the server's name, because the signature records that
            // name. The signature file already gets the download's name, where the copier looks
            // for it.
            ASSERT_TRUE(
                signFile(served, *readSecretKey(dir / "k.secret"), dir / "wzelbor_24_uj.exe.sig"));
        }
        // Appended after signing, so for the third case the bytes no longer match the signature.
        // For the others nothing is added.
        std::ofstream(served, std::ios::app) << k.tamper;
        fs::rename(served, dir / "wzelbor_24_uj.exe");
        // The shell stands for the program: it starts the copier and ends at once.
        const auto run = core::startProgram(
            "/bin/sh", {"-c", std::string("\"") + WZ_UPDATE_COPIER + "\" & exit 0"}, true,
            dir.path());
        // The copier works on after the shell has ended, so a good start says nothing yet about
        // the outcome; the files have to be watched.
        ASSERT_TRUE(run.started);
        // One deadline of 10 seconds covers both waits. The download disappears whether it was
        // accepted or refused, so that is waited for first.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (fs::exists(dir / "wzelbor_24_uj.exe") && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Only an accepted program is started again, and its mark appears some time after the
        // download is gone.
        if (k.replaced) {
            while (!fs::exists(dir / "restarted") && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(fs::exists(dir / "restarted"), k.replaced);
        EXPECT_FALSE(fs::exists(dir / "wzelbor_24_uj.exe"));
        EXPECT_FALSE(fs::exists(dir / "wzelbor_24_uj.exe.sig"));
        std::ifstream in(dir / "wzelbor");
        std::string first;
        std::getline(in, first);
        // The first line tells the two apart: the new program is a shell script, the old one a
        // line of plain text.
        EXPECT_EQ(first, k.replaced ? "#!/bin/sh" : "old program");
    }
}

} // namespace
} // namespace wz::service
