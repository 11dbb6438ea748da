// wzsign: makes the update key pair and signs program files for the update server.
//   wzsign keygen SECRET PUBLIC     a new pair (the secret file readable by its owner only)
//   wzsign sign SECRET FILE         writes FILE.sig, the signed manifest of FILE: its name
//                                   ("wzelbor_24????.exe", which gives the version), size and
//                                   content
//   wzsign verify PUBLIC FILE       checks FILE.sig; exit 0 when good
#include "service/signature_check.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

int usage() {
    std::fputs("usage: wzsign keygen SECRET PUBLIC | sign SECRET FILE | verify PUBLIC FILE\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    using namespace wz::service;
    if (argc != 4) return usage();
    const std::string cmd = argv[1];
    if (cmd == "keygen") {
        if (!makeKeyPair(argv[2], argv[3])) {
            std::fputs("wzsign: the key files cannot be written (or exist already)\n", stderr);
            return 1;
        }
        return 0;
    }
    const std::string file = argv[3];
    const std::string sig = file + ".sig";
    if (cmd == "sign") {
        const auto key = readSecretKey(argv[2]);
        if (!key) {
            std::fputs("wzsign: not a secret key file\n", stderr);
            return 1;
        }
        if (!signFile(file, *key, sig)) {
            std::fputs("wzsign: the file cannot be read or the signature written\n", stderr);
            return 1;
        }
        return 0;
    }
    if (cmd == "verify") {
        std::ifstream in(argv[2]);
        std::string hex;
        in >> hex;
        const auto key = parsePublicKey(hex);
        if (!key) {
            std::fputs("wzsign: not a public key file\n", stderr);
            return 1;
        }
        const auto r = verifySignature(file, sig, *key).result;
        std::puts(r == SignatureResult::Good      ? "good"
                  : r == SignatureResult::Missing ? "missing"
                                                  : "bad");
        return r == SignatureResult::Good ? 0 : 1;
    }
    return usage();
}
