/*
 * Makes and checks detached signatures with libsodium, and converts keys and signatures between
 * raw bytes and hex text. Signing and verifying share hashFile, so both feed the file to the
 * library in the same way. The functions that sign, verify, parse or create keys call ready()
 * first and report failure when the library cannot start.
 */
#include "service/signature_check.h"

#include "core/platform/settings.h"

#include <sodium.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace wz::service {

namespace fs = std::filesystem;

namespace {

// The public half of the makers' update key. Its secret half never leaves the machine that
// signs releases; a new pair means a new program release carrying the new public half.
constexpr std::string_view kBuiltInKeyHex =
    "c7acc9cd5a18f8f6d4a61575d2fa0c9cda8661fd92164fab877c2127887c80b5";

// sodium_init returns 1 when the library is already running, so repeating the call is harmless.
bool ready() {
    return sodium_init() >= 0;
}

// Trailing line ends and spaces are cut because the writers below add '\n' and fromHex accepts an
// exact length only. An empty file gives "" rather than nullopt, so an empty signature file counts
// as Bad, not Missing.
std::optional<std::string> readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    std::string t = s.str();
    while (!t.empty() && (t.back() == '\n' || t.back() == '\r' || t.back() == ' ')) t.pop_back();
    return t;
}

template <size_t N> std::optional<std::array<unsigned char, N>> fromHex(std::string_view hex) {
    std::array<unsigned char, N> out{};
    size_t len = 0;
    // No ignore list is passed, so a space or colon between digits is refused. For N = 32 the text
    // must be 64 digits; with a 'g' in 11th place only 5 bytes decode and the result is nullopt.
    if (hex.size() != N * 2 ||
        sodium_hex2bin(out.data(), N, hex.data(), hex.size(), nullptr, &len, nullptr) != 0 ||
        len != N)
        return std::nullopt;
    return out;
}

template <size_t N> std::string toHex(const std::array<unsigned char, N>& bytes) {
    // sodium_bin2hex also writes a closing zero byte: 32 key bytes need 65 characters, and
    // pop_back leaves 64.
    std::string out(N * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), bytes.data(), N);
    out.pop_back();
    return out;
}

// Feeds the file to the pre-hashed state; false when it cannot be read.
bool hashFile(const fs::path& file, crypto_sign_state& state) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    crypto_sign_init(&state);
    std::array<char, 65536> buf;
    // The last read usually fails short of a full buffer but still delivers bytes, hence the
    // gcount test: 70000 bytes arrive as 65536 and 4464.
    while (in) {
        in.read(buf.data(), buf.size());
        if (in.gcount() > 0)
            crypto_sign_update(&state, reinterpret_cast<unsigned char*>(buf.data()),
                               size_t(in.gcount()));
    }
    // A read error also ends the loop, but without eof, so a partly read file is never reported as
    // hashed.
    return in.eof();
}

bool writeNew(const fs::path& file, const std::string& text, bool secret) {
    if (fs::exists(file)) return false;
    std::ofstream out(file, std::ios::binary);
    // The mode is narrowed while the file is still empty, before the key text goes out.
    if (secret) ::chmod(file.c_str(), S_IRUSR | S_IWUSR);
    out << text << '\n';
    return bool(out.flush());
}

} // namespace

PublicKey builtInUpdateKey() {
    // Dereferenced without a test, so the constant must stay exactly 64 hex digits.
    return *fromHex<32>(kBuiltInKeyHex);
}

PublicKey updatePublicKey(const fs::path& mainDir) {
    if (ready()) {
        if (auto k = parsePublicKey(core::settingValue(mainDir, "frisskulcs"))) return *k;
    }
    return builtInUpdateKey();
}

std::optional<PublicKey> parsePublicKey(const std::string& hex) {
    if (!ready()) return std::nullopt;
    return fromHex<32>(hex);
}

std::optional<SecretKey> readSecretKey(const fs::path& keyFile) {
    if (!ready()) return std::nullopt;
    auto text = readText(keyFile);
    if (!text) return std::nullopt;
    return fromHex<64>(*text);
}

SignatureResult verifySignature(const fs::path& file, const fs::path& signatureFile,
                                const PublicKey& key) {
    if (!ready()) return SignatureResult::Bad;
    const auto text = readText(signatureFile);
    if (!text) return SignatureResult::Missing;
    const auto sig = fromHex<crypto_sign_BYTES>(*text);
    crypto_sign_state state;
    if (!sig || !hashFile(file, state)) return SignatureResult::Bad;
    std::array<unsigned char, crypto_sign_BYTES> s = *sig;
    return crypto_sign_final_verify(&state, s.data(), key.data()) == 0 ? SignatureResult::Good
                                                                       : SignatureResult::Bad;
}

bool makeKeyPair(const fs::path& secretFile, const fs::path& publicFile) {
    if (!ready()) return false;
    PublicKey pk;
    SecretKey sk;
    crypto_sign_keypair(pk.data(), sk.data());
    // The secret file comes first; if it is refused, the public file is not attempted.
    const bool ok = writeNew(secretFile, toHex(sk), true) && writeNew(publicFile, toHex(pk), false);
    sodium_memzero(sk.data(), sk.size());
    return ok;
}

bool signFile(const fs::path& file, const SecretKey& key, const fs::path& signatureFile) {
    if (!ready()) return false;
    crypto_sign_state state;
    if (!hashFile(file, state)) return false;
    std::array<unsigned char, crypto_sign_BYTES> sig{};
    crypto_sign_final_create(&state, sig.data(), nullptr, key.data());
    // Unlike the key files, an existing signature is overwritten, so a file can be signed again.
    std::ofstream out(signatureFile, std::ios::binary | std::ios::trunc);
    out << toHex(sig) << '\n';
    return bool(out.flush());
}

} // namespace wz::service
