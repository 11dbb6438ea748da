#include "core/platform/process.h"

#include <csignal>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fcntl.h>
#include <thread>

extern char** environ;

namespace wz::core {

namespace {

struct FileActions {
    posix_spawn_file_actions_t actions{};
    FileActions() { posix_spawn_file_actions_init(&actions); }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
};

// Where a started program's output goes: its own (the caller's) streams, or a pipe whose write
// end takes its standard output and error while its input is empty.
struct Capture {
    int writeFd = -1;
    int readFd = -1; // closed in the child
};

// Starts the program; its process id, or -1 when it could not be started. A bare name is
// looked up on the PATH, a path is used as it is.
pid_t spawn(const std::filesystem::path& program, const std::vector<std::string>& args,
            const std::filesystem::path& workDir, bool ownGroup, const Capture& capture = {}) {
    std::vector<std::string> argv{program.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    for (std::string& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    FileActions fa;
    bool ok =
        workDir.empty() || posix_spawn_file_actions_addchdir_np(&fa.actions, workDir.c_str()) == 0;
    if (capture.writeFd >= 0) {
        // No input: a program that would ask for something reads end of file instead of waiting.
        ok = ok && posix_spawn_file_actions_addopen(&fa.actions, 0, "/dev/null", O_RDONLY, 0) == 0;
        ok = ok && posix_spawn_file_actions_adddup2(&fa.actions, capture.writeFd, 1) == 0;
        ok = ok && posix_spawn_file_actions_adddup2(&fa.actions, capture.writeFd, 2) == 0;
        ok = ok && posix_spawn_file_actions_addclose(&fa.actions, capture.readFd) == 0;
    }
    if (!ok) return -1;
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    if (ownGroup) {
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attr, 0);
    }
    pid_t pid = 0;
    const bool bare = program.string().find('/') == std::string::npos;
    const int rc =
        bare ? posix_spawnp(&pid, argv[0].c_str(), &fa.actions, &attr, cargv.data(), environ)
             : posix_spawn(&pid, argv[0].c_str(), &fa.actions, &attr, cargv.data(), environ);
    posix_spawnattr_destroy(&attr);
    return rc == 0 ? pid : -1;
}

// Waits for the program; its run with the exit code when it exited.
ProgramRun collect(pid_t pid) {
    ProgramRun run;
    run.started = true;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return run;
    }
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    return run;
}

} // namespace

ProgramRun startProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                        bool wait, const std::filesystem::path& workDir) {
    const pid_t pid = spawn(program, args, workDir, false);
    if (pid < 0) return {};
    ProgramRun run;
    run.started = true;
    if (!wait) {
        // Reaped when it ends, so it leaves no zombie behind; nobody waits for its result.
        std::thread([pid] {
            int ignored = 0;
            while (::waitpid(pid, &ignored, 0) < 0 && errno == EINTR) {
            }
        }).detach();
        return run;
    }
    return collect(pid);
}

BackgroundProgram::BackgroundProgram(const std::filesystem::path& program,
                                     const std::vector<std::string>& args,
                                     const std::filesystem::path& workDir)
    : pid_(spawn(program, args, workDir, true)) {}

BackgroundProgram::~BackgroundProgram() {
    stop();
}

void BackgroundProgram::stop() {
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGKILL);
    wait();
}

int BackgroundProgram::wait() {
    if (pid_ <= 0) return -1;
    const int code = collect(pid_).exitCode;
    pid_ = -1;
    return code;
}

ProgramRun runProgramCapture(const std::filesystem::path& program,
                             const std::vector<std::string>& args, std::string& output,
                             const std::filesystem::path& workDir) {
    output.clear();
    int pipeFds[2];
    // Close-on-exec, so a program started meanwhile elsewhere does not hold the pipe open.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return {};
    const pid_t pid = spawn(program, args, workDir, false, Capture{pipeFds[1], pipeFds[0]});
    ::close(pipeFds[1]);
    if (pid < 0) {
        ::close(pipeFds[0]);
        return {};
    }
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(pipeFds[0], buf, sizeof buf);
        if (n > 0) {
            output.append(buf, size_t(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    ::close(pipeFds[0]);
    return collect(pid);
}

bool openDocument(const std::filesystem::path& document) {
    return startProgram("xdg-open", {document.string()}, false).started;
}

} // namespace wz::core
