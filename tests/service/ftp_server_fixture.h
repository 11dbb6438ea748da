#pragma once
// A real FTP server on the loopback address for the update tests: pyftpdlib started from the
// test on a free port over a folder of the test's, stopped when the fixture goes (and, should
// the test die, as soon as its pipe closes).
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

extern char** environ;

namespace wz::test {

class FtpServer {
public:
    static constexpr const char* kUser = "letolto";
    static constexpr const char* kPassword = "titok";

    explicit FtpServer(const std::filesystem::path& root) {
        int out[2];
        int in[2];
        if (::pipe(out) != 0 || ::pipe(in) != 0) std::abort();
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, in[0], 0);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        posix_spawn_file_actions_addclose(&fa, in[1]);
        posix_spawn_file_actions_addclose(&fa, out[0]);
        std::string script = std::string(WZ_SOURCE_DIR) + "/tests/service/ftp_test_server.py";
        std::string py = "/usr/bin/python3";
        std::string flag = "--until-eof";
        std::string rootText = root.string();
        std::string user = kUser;
        std::string password = kPassword;
        char* argv[] = {py.data(),   script.data(),   flag.data(), rootText.data(),
                        user.data(), password.data(), nullptr};
        if (posix_spawn(&pid_, py.c_str(), &fa, nullptr, argv, environ) != 0) std::abort();
        posix_spawn_file_actions_destroy(&fa);
        ::close(out[1]);
        ::close(in[0]);
        stdin_ = in[1];
        ::fcntl(stdin_, F_SETFD, FD_CLOEXEC);
        // The first line is the port; the server listens once it is written.
        FILE* f = ::fdopen(out[0], "r");
        char line[32] = {};
        if (!f || !std::fgets(line, sizeof line, f)) std::abort();
        std::fclose(f);
        port_ = std::atoi(line);
    }
    ~FtpServer() {
        ::close(stdin_);
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    FtpServer(const FtpServer&) = delete;
    FtpServer& operator=(const FtpServer&) = delete;

    int port() const { return port_; }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

private:
    pid_t pid_ = 0;
    int stdin_ = -1;
    int port_ = 0;
};

// A port on the loopback address where nobody listens: bound, then released.
inline int unusedLoopbackPort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    const int port = ntohs(a.sin_port);
    ::close(s);
    return port;
}

} // namespace wz::test
