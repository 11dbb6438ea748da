#pragma once
// Starting outside programs. Arguments go to the program one by one, never through a shell, so
// paths with blanks or shell characters arrive as they are.
#include <filesystem>
#include <string>
#include <vector>

namespace wz::core {

struct ProgramRun {
    bool started = false;
    int exitCode = -1; // the program's exit code when waited for; -1 when killed or not waited
};

// Starts `program` (a path, or a bare name looked up on the PATH) with `args` in `workDir`
// (the current directory when empty). With `wait`, returns when the program has ended.
ProgramRun startProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                        bool wait, const std::filesystem::path& workDir = {});

// A program started without waiting, in a process group of its own, that the caller may stop
// (with everything it started) or collect when it has ended.
class BackgroundProgram {
public:
    // Not started when the program cannot be run.
    BackgroundProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                      const std::filesystem::path& workDir = {});
    ~BackgroundProgram(); // stops it when still running
    BackgroundProgram(const BackgroundProgram&) = delete;
    BackgroundProgram& operator=(const BackgroundProgram&) = delete;

    bool started() const { return pid_ > 0; }
    // Kills the program's whole group and collects it.
    void stop();
    // Waits for its end; its exit code, -1 when it was killed.
    int wait();

private:
    int pid_ = -1;
};
// Starts `program` with `args` and waits for it, collecting what it writes to its standard output
// and error (both into `output`), for tools that report their failures only in words.
ProgramRun runProgramCapture(const std::filesystem::path& program,
                             const std::vector<std::string>& args, std::string& output,
                             const std::filesystem::path& workDir = {});

// Opens a document with the program associated with its type, without waiting.
bool openDocument(const std::filesystem::path& document);

} // namespace wz::core
