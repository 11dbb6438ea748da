// A server that stops answering in the middle of a transfer, or never answers at all: every
// job gives up within its timeouts, says "Az FTP kiszolgáló nem válaszol." and leaves nothing
// unverified behind; a cancel from another thread stops it at once.
#include "core/store/session.h"
#include "service/ftp_client.h"
#include "service/ftp_names.h"
#include "service/ftp_server_fixture.h"
#include "service/signature_check.h"
#include "service/update_jobs.h"
#include "support/scripted_messages.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <thread>

namespace wz::service {
namespace {

namespace fs = std::filesystem;

struct Steps : UpdateFeedback {
    void step(std::string_view) override {}
    void announce(std::string_view) override {}
};

void writeFile(const fs::path& p, std::string_view bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Each case has a server of its own: a stalled pyftpdlib stops answering anything.
struct StallingServer {
    test::TempDir dir;
    fs::path let = dir.mkdir("srv/LETWZELBOR");
    fs::path main = dir.mkdir("main");
    PublicKey key{};
    std::string current; // the source table before the download

    // `stalling`: the file (on the server) that stops after its first 1000 bytes.
    explicit StallingServer(const std::string& stalling) {
        EXPECT_TRUE(makeKeyPair(dir / "k.secret", dir / "k.public"));
        std::ifstream in(dir / "k.public");
        std::string hex;
        in >> hex;
        key = *parsePublicKey(hex);
        const fs::path program = let / "wzelbor_240010.exe";
        writeFile(program, std::string(50000, 'p'));
        EXPECT_TRUE(signFile(program, *readSecretKey(dir / "k.secret"), program.string() + ".sig"));
        // a signature padded past the point where the server stops
        std::ofstream(program.string() + ".sig", std::ios::app) << std::string(2000, '\n');
        writeFile(let / "micikkek_24_03.zip", std::string(50000, 'z'));
        writeFile(let / "egyeb.txt", std::string(50000, 'e'));
        writeFile(let / (stalling + ".akad"), "");
        fs::create_directories(main / "DATA");
        store::Session::createTable((main / "DATA" / "micikkek.dbf").string(),
                                    {{"CIKK", 'C', 9, 0}});
        current = readAll(main / "DATA" / "micikkek.dbf");
        writeFile(main / "wzelbor_execopy.exe", "");
        writeFile(main / "execopy", "#!/bin/sh\necho ran > copier.ran\n");
        fs::permissions(main / "execopy", fs::perms::owner_all);
    }
};

FtpSettings settingsFor(const std::string& address) {
    FtpSettings s;
    s.server = address;
    s.user = test::FtpServer::kUser;
    s.password = test::FtpServer::kPassword;
    s.directory = "LETWZELBOR";
    s.file = "micikkek";
    return s;
}

constexpr FtpTimeouts kShort{2, 2};

TEST(UpdateStall, EveryJobGivesUpOnAServerThatStopsAnswering) {
    const struct {
        const char* stalling;
        std::function<bool(UpdateContext&, const StallingServer&)> run; // true: stopped
    } cases[] = {
        {"wzelbor_240010.exe",
         [](UpdateContext& c, const StallingServer& s) {
             return updateProgram(c, s.main / "execopy", s.key).result ==
                    ProgramUpdateResult::Stopped;
         }},
        {"wzelbor_240010.exe.sig",
         [](UpdateContext& c, const StallingServer& s) {
             return updateProgram(c, s.main / "execopy", s.key).result ==
                    ProgramUpdateResult::Stopped;
         }},
        {"micikkek_24_03.zip",
         [](UpdateContext& c, const StallingServer&) {
             return downloadSource(c, "7za", "24/03", "") == SourceDownloadResult::Stopped;
         }},
        {"egyeb.txt",
         [](UpdateContext& c, const StallingServer& s) {
             return downloadFile(c, "egyeb.txt", s.main) == FileDownloadResult::Stopped;
         }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.stalling);
        StallingServer s(k.stalling);
        test::FtpServer server(s.dir / "srv");
        auto ftp = makeCurlFtpClient(FtpTls::Never, kShort);
        test::ScriptedMessages m;
        Steps steps;
        UpdateContext c{s.main, settingsFor(server.address()), *ftp, m, steps};
        EXPECT_TRUE(k.run(c, s));
        EXPECT_EQ(m.shown,
                  (std::vector<test::ShownMessage>{
                      {"warning", std::string(kFtpNoAnswerText), "A szerver nem elérhető!"}}));
        // nothing half downloaded or unverified is left, the current source is untouched
        for (const char* left : {"wzelbor_24_uj.exe", "wzelbor_24_uj.exe.sig", "micikkek_24_03.zip",
                                 "egyeb.txt", "copier.ran", "aktver.txt"})
            EXPECT_FALSE(fs::exists(s.main / left)) << left;
        EXPECT_EQ(readAll(s.main / "DATA" / "micikkek.dbf"), s.current);
    }
}

// A listening port whose connections are never taken up: no greeting ever comes.
TEST(UpdateStall, AServerThatNeverGreetsIsReportedAsNotAnswering) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(s, 4), 0);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    auto ftp = makeCurlFtpClient(FtpTls::Never, kShort);
    EXPECT_EQ(ftp->open("127.0.0.1:" + std::to_string(ntohs(a.sin_port)), "u", "p"), kFtpNoAnswer);
    EXPECT_EQ(ftpOpenErrorText(kFtpNoAnswer), kFtpNoAnswerText);
    ::close(s);
}

// The user's Cancel comes from the window while the job waits on its own thread.
TEST(UpdateStall, ACancelStopsTheTransferAtOnce) {
    StallingServer s("wzelbor_240010.exe");
    test::FtpServer server(s.dir / "srv");
    auto ftp = makeCurlFtpClient(FtpTls::Never, {15, 60});
    test::ScriptedMessages m;
    Steps steps;
    UpdateContext c{s.main, settingsFor(server.address()), *ftp, m, steps};
    auto job = std::async(std::launch::async,
                          [&] { return updateProgram(c, s.main / "execopy", s.key).result; });
    EXPECT_EQ(job.wait_for(std::chrono::milliseconds(500)), std::future_status::timeout);
    const auto cancelledAt = std::chrono::steady_clock::now();
    ftp->cancel();
    ASSERT_EQ(job.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_LT(std::chrono::steady_clock::now() - cancelledAt, std::chrono::seconds(5));
    EXPECT_EQ(job.get(), ProgramUpdateResult::Stopped);
    EXPECT_EQ(m.shown, (std::vector<test::ShownMessage>{
                           {"information", std::string(kFtpCancelledText), ""}}));
    EXPECT_FALSE(fs::exists(s.main / "wzelbor_24_uj.exe"));
}

} // namespace
} // namespace wz::service
