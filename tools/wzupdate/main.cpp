// wzupdate, the update copier ("execopy" in the main directory). Started without arguments
// from the main directory by the program, which ends right after: it waits for that program to
// end, checks the downloaded "wzelbor_24_uj.exe" against its signed manifest beside it, puts it
// in place of the program file and starts the program again. A download that does not pass is
// deleted and nothing is replaced: the copier trusts no one to have checked it before.
#include "core/platform/process.h"
#include "service/ftp_names.h"
#include "service/signature_check.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
constexpr const char* kProgram = "wzelbor.exe";
#else
constexpr const char* kProgram = "wzelbor";
#endif

int fail(const std::string& text) {
    std::fprintf(stderr, "wzupdate: %s\n", text.c_str());
    return 1;
}

} // namespace

int main(int argc, char**) {
    if (argc != 1) return fail("no arguments are taken; start it in the main directory");
    // The program that started us is our parent until it ends; then we are handed on.
    const pid_t parent = ::getppid();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (::getppid() == parent && parent != 1) {
        if (std::chrono::steady_clock::now() > deadline)
            return fail("the program has not ended; nothing was replaced");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const fs::path dir = fs::current_path();
    const fs::path source = dir / wz::service::kDownloadedProgram;
    const fs::path signature = source.string() + std::string(wz::service::kSignatureSuffix);
    const fs::path target = dir / kProgram;
    if (!fs::exists(source)) return fail(source.filename().string() + " is missing");
    std::error_code ec;
    const wz::service::SignedUpdate checked =
        wz::service::verifySignature(source, signature, wz::service::updatePublicKey(dir));
    if (checked.result != wz::service::SignatureResult::Good) {
        fs::remove(source, ec);
        fs::remove(signature, ec);
        return fail(checked.result == wz::service::SignatureResult::Missing
                        ? "the signature is missing; the download was deleted"
                        : "the signature does not match; the download was deleted");
    }
    // Copied beside the program and renamed over it, so a failure never leaves half a program.
    const fs::path part = dir / (std::string(kProgram) + ".uj");
    fs::copy_file(source, part, fs::copy_options::overwrite_existing, ec);
    if (ec) return fail("cannot copy " + source.string() + ": " + ec.message());
    // The copy is checked too: it is what runs.
    if (wz::service::verifySignature(part, signature, wz::service::updatePublicKey(dir)).result !=
        wz::service::SignatureResult::Good) {
        fs::remove(part, ec);
        return fail("the copy does not match its signature; nothing was replaced");
    }
    fs::permissions(part,
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                        fs::perms::others_read | fs::perms::others_exec,
                    ec);
    fs::rename(part, target, ec);
    if (ec) {
        fs::remove(part, ec);
        return fail("cannot replace " + target.string());
    }
    fs::remove(source, ec);
    fs::remove(signature, ec);
    if (!wz::core::startProgram(target, {}, false, dir).started)
        return fail("cannot start " + target.string());
    return 0;
}
