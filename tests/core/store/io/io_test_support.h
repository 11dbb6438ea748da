#pragma once
// Small helpers for the io tests: a temporary directory, whole-file access and a forked
// second process that talks to the test over pipes.
#include "support/temp_dir.h"
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace wz::store::testing {

using TempDir = wz::test::TempDir;

inline void writeFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out) throw std::runtime_error("cannot write " + path);
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::vector<uint8_t> bytesOf(const std::string& s) {
    return {s.begin(), s.end()};
}

// The regular files of dir by name, with their content.
inline std::map<std::string, std::string> snapshot(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.is_regular_file()) files[e.path().filename().string()] = readFile(e.path().string());
    return files;
}

// A forked copy of the test process that runs body and exits; body talks to the parent with
// send() and receive(). The child never returns into the test framework.
class Child {
public:
    explicit Child(const std::function<void(Child&)>& body) {
        int up[2], down[2];
        if (::pipe(up) != 0 || ::pipe(down) != 0) throw std::runtime_error("pipe failed");
        pid_ = ::fork();
        if (pid_ < 0) throw std::runtime_error("fork failed");
        if (pid_ == 0) {
            ::close(up[0]);
            ::close(down[1]);
            writeFd_ = up[1];
            readFd_ = down[0];
            int rc = 0;
            try {
                body(*this);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "child failed: %s\n", e.what());
                rc = 99;
            }
            ::_exit(rc);
        }
        ::close(up[1]);
        ::close(down[0]);
        readFd_ = up[0];
        writeFd_ = down[1];
    }
    ~Child() {
        if (pid_ > 0 && !reaped_) {
            ::kill(pid_, SIGKILL);
            wait();
        }
        ::close(readFd_);
        ::close(writeFd_);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    void send(char c) {
        if (::write(writeFd_, &c, 1) != 1) throw std::runtime_error("pipe write failed");
    }
    void send(const std::string& s) {
        for (char c : s) send(c);
        send('\n');
    }
    // The next byte, or '\0' when the other side has gone.
    char receive() {
        char c = 0;
        return ::read(readFd_, &c, 1) == 1 ? c : '\0';
    }
    std::string receiveLine() {
        std::string s;
        for (char c = receive(); c != '\n' && c != '\0'; c = receive()) s += c;
        return s;
    }
    // True when a byte is waiting (does not consume it).
    bool hasPending() {
        fd_set set;
        FD_ZERO(&set);
        FD_SET(readFd_, &set);
        timeval tv{0, 0};
        return ::select(readFd_ + 1, &set, nullptr, nullptr, &tv) > 0;
    }
    void kill9() { ::kill(pid_, SIGKILL); }
    pid_t pid() const { return pid_; }
    // Exit code, or -signal when killed.
    int wait() {
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        reaped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }

private:
    pid_t pid_ = -1;
    int readFd_ = -1;
    int writeFd_ = -1;
    bool reaped_ = false;
};

} // namespace wz::store::testing
