#pragma once
// The archiver 7za, started with an argument vector. 7za takes the access password only as its
// "-p" switch (it does not read it from a pipe), so the password is on its command line for the
// few moments the archiver runs.
#include <filesystem>
#include <string>
#include <vector>

namespace wz::service {

enum class UnpackResult {
    Done,
    NotStarted,    // the archiver is missing
    Damaged,       // not a readable archive
    WrongPassword, // readable, but the password does not open it
};

// "e" archive [-p<password>] -o<folder>/ -y: every member into the folder, without its paths.
// An empty password leaves out the switch.
std::vector<std::string> unpackArguments(const std::filesystem::path& archive,
                                         const std::string& password,
                                         const std::filesystem::path& folder);
// The member names of an archive; empty when it cannot be read.
std::vector<std::string> archiveMembers(const std::filesystem::path& program,
                                        const std::filesystem::path& archive);
UnpackResult unpackArchive(const std::filesystem::path& program,
                           const std::filesystem::path& archive, const std::string& password,
                           const std::filesystem::path& folder);
// "a -p<password> -y" archive files...: true when the archive has been written.
bool packArchive(const std::filesystem::path& program, const std::filesystem::path& archive,
                 const std::string& password, const std::vector<std::filesystem::path>& files);

} // namespace wz::service
