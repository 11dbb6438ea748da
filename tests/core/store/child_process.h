#pragma once
// Runs a function in a real second process (fork), so locks and commits are tested across
// processes as they happen between workstations. The child reports through its exit code.
#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace wz::test {

class ChildProcess {
public:
    // The child runs body() and exits with its result; an exception exits with 99.
    explicit ChildProcess(const std::function<int()>& body) {
        int fds[2];
        if (::pipe(fds) != 0) std::abort();
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            ready_ = fds[1];
            int rc = 99;
            try {
                rc = body();
            } catch (...) {
                rc = 99;
            }
            ::_exit(rc);
        }
        ::close(fds[1]);
        signal_ = fds[0];
    }
    ~ChildProcess() {
        if (pid_ > 0 && !reaped_) {
            ::kill(pid_, SIGKILL);
            wait();
        }
        ::close(signal_);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // In the child: tell the parent that the child has reached a point (locks taken ...).
    static void notifyParent() {
        char c = 1;
        if (ready_ >= 0) (void)!::write(ready_, &c, 1);
    }
    // In the parent: wait until the child has called notifyParent(); false if it ended first.
    bool waitReady() {
        char c;
        return ::read(signal_, &c, 1) == 1;
    }
    int wait() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        reaped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }
    void kill() { ::kill(pid_, SIGKILL); }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int signal_ = -1;
    bool reaped_ = false;
    static inline int ready_ = -1;
};

} // namespace wz::test
