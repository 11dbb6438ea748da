// createcd: writes the two settlement files to a disc with xorriso.
//   createcd -r:DRIVE HEADERFILE ITEMFILE
// DRIVE is the writer's device (/dev/sr0), or a folder, which then receives the disc as an ISO
// image "tbcd.iso". While it runs it holds a shared lock on its own program file, so the
// caller knows it is still busy; when it ends it leaves "createcd.sta" in its working
// directory: "0" when the disc holds both files, otherwise "1 ", a reason word (usage,
// not-empty, no-disc, busy, not-blank, failed) and the details.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr const char* kStatusFile = "createcd.sta";
constexpr const char* kImageName = "tbcd.iso";

int finish(int code, const std::string& why) {
    const std::string text = code == 0 ? "0\n" : "1 " + why + "\n";
    const std::string tmp = std::string(kStatusFile) + ".new";
    if (FILE* f = std::fopen(tmp.c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        std::rename(tmp.c_str(), kStatusFile);
    }
    if (code != 0) std::fprintf(stderr, "createcd: %s\n", why.c_str());
    return code;
}

// xorriso with its output kept off the caller's console (or put into `output`); its exit code.
int xorriso(const std::vector<std::string>& args, const char* output = "/dev/null") {
    // Joliet keeps the names as they are written, as the fund's readers expect.
    std::vector<std::string> argv{"xorriso", "-abort_on", "FAILURE", "-report_about",
                                  "SORRY",   "-joliet",   "on"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, output, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, "xorriso", &fa, nullptr, cargv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return 127;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return 126;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 125;
}

std::string lowerText(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// What the writer holds: "" for a blank disc, otherwise the reason word of the status file.
std::string discState(const std::string& device) {
    char name[] = "/tmp/createcd-toc-XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd < 0) return "failed";
    ::close(fd);
    const int rc = xorriso({"-outdev", device, "-toc"}, name);
    std::string text;
    if (FILE* f = std::fopen(name, "rb")) {
        char buf[4096];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
        std::fclose(f);
    }
    std::remove(name);
    text = lowerText(text);
    if (text.find("busy") != std::string::npos) return "busy";
    if (text.find("is blank") != std::string::npos) return "";
    if (text.find("is not present") != std::string::npos ||
        text.find("no media") != std::string::npos || text.find("no medium") != std::string::npos)
        return "no-disc";
    if (text.find("is written") != std::string::npos || text.find("is closed") != std::string::npos)
        return "not-empty";
    if (rc != 0) return text.find("cannot") != std::string::npos ? "no-disc" : "failed";
    return "not-blank";
}

} // namespace

int main(int argc, char** argv) {
    std::remove(kStatusFile);
    // Held until the process ends, whatever ends it.
    const int self = ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    if (self >= 0) ::flock(self, LOCK_SH);

    if (argc != 4 || std::strncmp(argv[1], "-r:", 3) != 0 || argv[1][3] == '\0')
        return finish(2, "usage createcd -r:DRIVE HEADERFILE ITEMFILE");
    const std::string drive = argv[1] + 3;
    const fs::path header = argv[2], items = argv[3];
    std::error_code ec;
    for (const fs::path& f : {header, items})
        if (!fs::is_regular_file(f, ec)) return finish(2, "usage missing file " + f.string());
    const std::vector<std::string> map = {"-map", header.string(), "/" + header.filename().string(),
                                          "-map", items.string(),  "/" + items.filename().string()};

    if (fs::is_directory(drive, ec)) {
        // A folder stands for the disc: the image appears whole or not at all.
        const fs::path image = fs::path(drive) / kImageName;
        if (fs::exists(image, ec)) return finish(3, "not-empty the folder holds an image already");
        const fs::path tmp = fs::path(drive) / (std::string(kImageName) + ".part");
        fs::remove(tmp, ec);
        std::vector<std::string> args = {"-outdev", "stdio:" + tmp.string()};
        args.insert(args.end(), map.begin(), map.end());
        args.push_back("-commit");
        if (const int rc = xorriso(args); rc != 0) {
            fs::remove(tmp, ec);
            return finish(4, "failed xorriso (" + std::to_string(rc) + ")");
        }
        fs::rename(tmp, image, ec);
        if (ec) return finish(4, "failed cannot name the image: " + ec.message());
        return finish(0, {});
    }
    // A real writer: only a blank disc is written, and closed so it reads everywhere.
    if (const std::string state = discState(drive); !state.empty())
        return finish(state == "not-empty" ? 3 : 5, state + " " + drive);
    std::vector<std::string> args = {"-outdev", drive};
    args.insert(args.end(), map.begin(), map.end());
    args.insert(args.end(), {"-close", "on", "-commit"});
    if (const int rc = xorriso(args); rc != 0)
        return finish(4, "failed xorriso (" + std::to_string(rc) + ")");
    return finish(0, {});
}
