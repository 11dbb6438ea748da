// The makers' installer over a small main directory, and the source upload to a real FTP server
// on the loopback address.
#include "service/installer_job.h"

#include "core/rules/crypt.h"
#include "core/store/session.h"
#include "service/ftp_client.h"
#include "service/ftp_server_fixture.h"
#include "service/signature_check.h"
#include "support/installation.h"
#include "support/scripted_messages.h"

#include <gtest/gtest.h>

#include <fstream>

namespace wz::service {
namespace {

namespace fs = std::filesystem;
using test::ShownMessage;

// uploadSource needs somewhere to report its progress. These tests judge only the result and the
// messages, so the steps are dropped.
struct NoSteps : UpdateFeedback {
    void step(std::string_view) override {}
    void announce(std::string_view) override {}
};

// A main directory as the makers keep it: the root table, the menu images, the runner files,
// DATA and the empty organisation template.
struct MakersMain : test::InstallationBuilder {
    // Files that must be copied stand beside ones that must not: g_menu.jpg beside other.jpg,
    // wzelbor.cat beside notes.txt. The aktdir value differs from the one the installer will
    // write, so a change to the makers' own table would show.
    MakersMain() {
        tables(main(), {"wzelbor"});
        append(main(), "wzelbor", {{"aktdir", std::string("D999999")}});
        tables(data(), {"micikkek", "oep"});
        auto f = rows(data(), "micikkek");
        f.row().set("cikk", "A1");
        f.finish();
        tables(tmp.mkdir("_D000000"), {"ceg", "cikkek"});
        tmp.write("_D000000/wzelbor.cat", "catalogue");
        tmp.write("_D000000/notes.txt", "not copied");
        tmp.write("g_menu.jpg", "picture");
        tmp.write("other.jpg", "not copied");
        tmp.mkdir("futtato");
        tmp.write("futtato/runtime.dll", "runtime");
    }
};

TEST(Installer, BuildsADirectoryWhoseFirstStartAsksForTheSettings) {
    MakersMain m;
    const std::string drive = m.tmp.mkdir("drive");
    test::ScriptedMessages messages;
    // The code is given with blanks around it. They must be gone both from the folder name,
    // D123456, and from the text that is scrambled into tbkod.
    const fs::path inst = buildInstallation(
        m.main(), {" 123456 ", "Új Kft.", "1111", "Budapest", "Fő utca 1.", drive}, messages);
    EXPECT_EQ(inst, fs::path(drive) / "wzelbor_install");
    EXPECT_EQ(messages.shown,
              (std::vector<ShownMessage>{{"warning", "Sikeres installálás !", inst.string()}}));
    // The list also fixes where things land: the content of futtato goes straight into the
    // installation's root, and the template _D000000 becomes D123456.
    for (const char* f :
         {"wzelbor.dbf", "g_menu.jpg", "runtime.dll", "DATA/micikkek.dbf", "DATA/oep.cdx",
          "D123456/ceg.dbf", "D123456/cikkek.dbf", "D123456/wzelbor.cat"})
        EXPECT_TRUE(fs::exists(inst / f)) << f;
    for (const char* f : {"other.jpg", "D123456/notes.txt"})
        EXPECT_FALSE(fs::exists(inst / f)) << f;
    store::Session s;
    store::Table& root = s.open((inst / "wzelbor.dbf").string());
    root.goTop();
    EXPECT_EQ(root.trimmed("aktdir"), "D123456");
    store::Table& ceg = s.open((inst / "D123456/ceg.dbf").string());
    ceg.goTop();
    EXPECT_EQ(ceg.recordCount(), 1u);
    EXPECT_EQ(ceg.trimmed("gyfnev"), "Új Kft.");
    // The arguments have no value for this field, and the installer fills it with a single dot
    // instead of leaving it blank.
    EXPECT_EQ(ceg.trimmed("tulnev"), ".");
    EXPECT_EQ(ceg.trimmed("utca"), "Fő utca 1.");
    // The code is stored scrambled, so the comparison goes through core::crypt of the trimmed
    // text.
    EXPECT_EQ(ceg.trimmed("tbkod"), core::crypt("123456"));
    EXPECT_EQ(ceg.number("tbsorsz").toString(), "1");
    EXPECT_TRUE(ceg.date("tbzar").empty());
    // The makers' own main directory is left as it was.
    store::Table& own = s.open(m.main() + "/wzelbor.dbf", store::openOptions("own"));
    own.goTop();
    EXPECT_EQ(own.trimmed("aktdir"), "D999999");
}

// Three uploads run against one server, and their order matters: the refused one first, then the
// good one, then one after the target folder has been deleted.
TEST(Installer, UploadsThePackedSourceWithItsSignature) {
    MakersMain m;
    test::TempDir server;
    server.mkdir("LETWZELBOR");
    test::FtpServer ftpServer(server.path());
    ASSERT_TRUE(makeKeyPair(m.tmp / "k.secret", m.tmp / "k.public"));
    auto ftp = makeCurlFtpClient(FtpTls::Never);
    NoSteps steps;
    test::ScriptedMessages messages;
    SourceUpload u{"jelszo", ftpServer.address(), test::FtpServer::kUser,
                   test::FtpServer::kPassword, m.tmp / "k.secret"};

    // The first password and the key path are empty here while the server and the login are
    // complete. The upload must stop as NotRun and show no message.
    EXPECT_EQ(uploadSource(m.main(), {"", u.server, u.user, u.userPassword, {}}, "7za", *ftp,
                           messages, steps),
              UploadResult::NotRun);
    EXPECT_TRUE(messages.shown.empty());

    // The server's root is the temporary folder, so the uploaded files can be opened directly
    // under LETWZELBOR afterwards.
    EXPECT_EQ(uploadSource(m.main(), u, "7za", *ftp, messages, steps), UploadResult::Done);
    EXPECT_EQ(messages.shown, (std::vector<ShownMessage>{{"warning", "A feltöltés sikeres.", ""}}));
    std::ifstream in(m.tmp / "k.public");
    std::string hex;
    in >> hex;
    // Verifies the copies that arrived on the server, not local ones, so damage in transfer would
    // fail here as well. The key is the public half of the pair made above.
    EXPECT_EQ(verifySignature(server / "LETWZELBOR/micikkek.zip",
                              server / "LETWZELBOR/micikkek.zip.sig", *parsePublicKey(hex))
                  .result,
              SignatureResult::Good);

    // The recorded messages pile up, so the earlier success has to go before the next comparison.
    messages.shown.clear();
    // Server and login still work. Only the folder is gone, which singles out the MissingDirectory
    // result.
    fs::remove_all(server / "LETWZELBOR");
    EXPECT_EQ(uploadSource(m.main(), u, "7za", *ftp, messages, steps),
              UploadResult::MissingDirectory);
    EXPECT_EQ(messages.shown,
              (std::vector<ShownMessage>{{"warning", "Könyvtárhiba: LETWZELBOR", "FTP hiba"}}));
}

TEST(Installer, UploadServerIsRememberedInItsFile) {
    test::TempDir main;
    main.write("wzelbor.ini", "feltoltoszerver=feltolto.example\r\n");
    EXPECT_EQ(uploadServer(main.path()), "feltolto.example");
    // The ini value counts until an address has been saved. From then on the saved one wins, with
    // its surrounding blanks removed.
    saveUploadServer(main.path(), " masik.example ");
    EXPECT_EQ(uploadServer(main.path()), "masik.example");
}

} // namespace
} // namespace wz::service
