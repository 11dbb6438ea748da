/*
 * Runs 7za as a separate process for each listing, unpacking or packing, and judges the outcome by
 * the exit code and the captured output. The functions share no state, and the password and paths
 * travel as separate arguments, so they need no shell quoting.
 */
#include "service/archive_7za.h"

#include "core/platform/process.h"

namespace wz::service {

namespace fs = std::filesystem;

std::vector<std::string> unpackArguments(const fs::path& archive, const std::string& password,
                                         const fs::path& folder) {
    std::vector<std::string> args{"e", archive.string()};
    if (!password.empty()) args.push_back("-p" + password);
    std::string out = folder.string();
    // 7za gets the folder with exactly one separator added when it lacks one, so "out" and "out/"
    // lead to the same place.
    if (out.empty() || out.back() != fs::path::preferred_separator)
        out += fs::path::preferred_separator;
    args.push_back("-o" + out);
    // Answers every prompt with yes, so files of the same name in the folder are overwritten
    // without a question.
    args.push_back("-y");
    return args;
}

// "-slt" prints one property per line, which the search below relies on, and "--" lets an archive
// name begin with a dash.
std::vector<std::string> archiveMembers(const fs::path& program, const fs::path& archive) {
    std::string output;
    // "-p" with a value nobody uses keeps 7za from asking for one when the names are sealed.
    const auto run =
        core::runProgramCapture(program, {"l", "-slt", "-pX", "--", archive.string()}, output);
    std::vector<std::string> names;
    if (!run.started || run.exitCode != 0) return names;
    // Each member's block starts with "Path = "; the first such line is the archive itself.
    bool first = true;
    size_t pos = 0;
    while ((pos = output.find("\nPath = ", pos)) != std::string::npos) {
        // Skips the 8 characters of the search text. Its leading newline keeps a "Path = " in the
        // middle of a line from matching.
        pos += 8;
        const size_t end = output.find('\n', pos);
        // A last line without a newline is taken to the end of the output.
        std::string name = output.substr(pos, end == std::string::npos ? end : end - pos);
        if (!name.empty() && name.back() == '\r') name.pop_back();
        if (!first) names.push_back(name);
        first = false;
    }
    return names;
}

UnpackResult unpackArchive(const fs::path& program, const fs::path& archive,
                           const std::string& password, const fs::path& folder) {
    std::string output;
    const auto run =
        core::runProgramCapture(program, unpackArguments(archive, password, folder), output);
    // The exit code means something only once the program has started. A nonzero code without a
    // password message in the output counts as Damaged.
    if (!run.started) return UnpackResult::NotStarted;
    if (run.exitCode == 0) return UnpackResult::Done;
    // Without a password 7za asks for one and reads the end of its empty input.
    if (output.find("Wrong password") != std::string::npos ||
        output.find("Enter password") != std::string::npos)
        return UnpackResult::WrongPassword;
    return UnpackResult::Damaged;
}

bool packArchive(const fs::path& program, const fs::path& archive, const std::string& password,
                 const std::vector<fs::path>& files) {
    // "a" adds to an archive that already exists and keeps its other members, so a fresh archive
    // needs a path where none stands yet.
    std::vector<std::string> args{"a", "-p" + password, "-y", archive.string()};
    for (const fs::path& f : files) args.push_back(f.string());
    std::string output;
    const auto run = core::runProgramCapture(program, args, output);
    return run.started && run.exitCode == 0;
}

} // namespace wz::service
