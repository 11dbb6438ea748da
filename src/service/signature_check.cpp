/*
 * Signs files and checks those signatures with libsodium. Both directions share one text form: a
 * header, four "key=value" lines for name, version, size and SHA-512, then an "alairas=" line with
 * the hex signature of everything before it. A check goes in a fixed order: the signature first,
 * then the values in the signed lines, then the file's own hash and size, and last the name it was
 * served under. The result starts as Bad and changes only for a signature file that cannot be
 * opened or after the last test has passed. Signing, checking and making keys each begin with
 * ready().
 */
#include "service/signature_check.h"

#include "core/platform/settings.h"
#include "service/ftp_names.h"

#include <sodium.h>

#include <cctype>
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

// sodium_init gives 0 the first time, 1 when the library is already set up and -1 on failure, so
// calling this before every operation is cheap and correct.
bool ready() {
    return sodium_init() >= 0;
}

// Line ends and spaces at the end are cut, because fromHex takes exactly the digits and writeNew
// ends its files with a newline. An empty file gives an empty string; nullopt means that it could
// not be opened.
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
    // Exactly two digits per byte: a 32-byte key needs 64 characters. No separators are allowed,
    // and the test of len refuses input whose parsing stopped early.
    if (hex.size() != N * 2 ||
        sodium_hex2bin(out.data(), N, hex.data(), hex.size(), nullptr, &len, nullptr) != 0 ||
        len != N)
        return std::nullopt;
    return out;
}

template <size_t N> std::string toHex(const std::array<unsigned char, N>& bytes) {
    // sodium_bin2hex also writes a closing zero byte, so 64 bytes need room for 129 characters;
    // pop_back then drops that zero.
    std::string out(N * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), bytes.data(), N);
    out.pop_back();
    return out;
}

// Written by manifestLines and demanded by verifySignature as the first bytes, so changing it
// makes signature files written earlier come out as Bad.
constexpr std::string_view kManifestHeader = "wzelbor-frissites 1";

// The SHA-512 of the file as hex, and its size; nullopt when it cannot be read whole.
std::optional<std::pair<std::string, uint64_t>> contentHash(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    crypto_hash_sha512_state state;
    crypto_hash_sha512_init(&state);
    std::array<char, 65536> buf;
    uint64_t size = 0;
    while (in) {
        // The last read is usually short and sets the fail state, yet its bytes count, so gcount
        // decides and not the stream. A file of 70000 bytes arrives as 65536 and then 4464.
        in.read(buf.data(), buf.size());
        if (in.gcount() > 0) {
            crypto_hash_sha512_update(&state, reinterpret_cast<unsigned char*>(buf.data()),
                                      size_t(in.gcount()));
            size += uint64_t(in.gcount());
        }
    }
    // The loop also ends on a read error; only the end of the file proves that all of it was
    // hashed.
    if (!in.eof()) return std::nullopt;
    std::array<unsigned char, crypto_hash_sha512_BYTES> h{};
    crypto_hash_sha512_final(&state, h.data());
    return std::make_pair(toHex(h), size);
}

// The signed lines: what the makers vouch for is this name, this version and this content
// together, so a file cannot be served under another name or as another version.
std::string manifestLines(std::string_view name, std::string_view version, uint64_t size,
                          std::string_view hash) {
    std::string m(kManifestHeader);
    // Each key follows a newline, which lineValue relies on, and the closing newline lets
    // "alairas=" begin a line of its own. These exact bytes are signed, so order and spelling are
    // part of the format.
    m += "\nfajl=" + std::string(name) + "\nverzio=" + std::string(version) +
         "\nmeret=" + std::to_string(size) + "\ntartalom=" + std::string(hash) + "\n";
    return m;
}

// The newline in the prefix makes a key match only at the start of a line, never inside a value.
// From "\nmeret=70000\n" the key "meret" gives "70000". The first match wins.
std::optional<std::string> lineValue(std::string_view text, std::string_view key) {
    const std::string prefix = "\n" + std::string(key) + "=";
    const size_t at = text.find(prefix);
    if (at == std::string_view::npos) return std::nullopt;
    const size_t from = at + prefix.size();
    const size_t end = text.find('\n', from);
    return std::string(text.substr(from, end == std::string_view::npos ? text.npos : end - from));
}

// The casts are needed because tolower is undefined for negative char values, which bytes above
// 127 can be.
bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool writeNew(const fs::path& file, const std::string& text, bool secret) {
    if (fs::exists(file)) return false;
    std::ofstream out(file, std::ios::binary);
    // The mode is narrowed while the file is still empty, before the text goes in.
    if (secret) ::chmod(file.c_str(), S_IRUSR | S_IWUSR);
    out << text << '\n';
    // Flushing here makes a failed write show in the returned value; the destructor would swallow
    // it.
    return bool(out.flush());
}

} // namespace

PublicKey builtInUpdateKey() {
    // Dereferenced without a test, so the constant must stay exactly 64 hex digits.
    return *fromHex<32>(kBuiltInKeyHex);
}

PublicKey updatePublicKey(const fs::path& mainDir) {
    if (ready()) {
        // A setting that does not parse as a key is passed over without a message, and the
        // built-in key applies.
        if (auto k = parsePublicKey(core::settingValue(mainDir, "frisskulcs"))) return *k;
    }
    return builtInUpdateKey();
}

std::optional<PublicKey> parsePublicKey(const std::string& hex) {
    if (!ready()) return std::nullopt;
    return fromHex<32>(hex);
}

// 64 bytes because libsodium's Ed25519 secret key holds the seed and the public key together.
std::optional<SecretKey> readSecretKey(const fs::path& keyFile) {
    if (!ready()) return std::nullopt;
    auto text = readText(keyFile);
    if (!text) return std::nullopt;
    return fromHex<64>(*text);
}

SignedUpdate verifySignature(const fs::path& file, const fs::path& signatureFile,
                             const PublicKey& key, std::string_view servedName) {
    SignedUpdate out;
    if (!ready()) return out;
    auto text = readText(signatureFile);
    if (!text) {
        out.result = SignatureResult::Missing;
        return out;
    }
    *text += '\n';
    // readText cut the final newline; with it back, the search for the end of the signature line
    // always finds one. The view points into text, which must not change from here on.
    const std::string_view all(*text);
    const size_t sigAt = all.find("alairas=");
    // The first "alairas=" counts and must begin a line.
    if (!all.starts_with(kManifestHeader) || sigAt == std::string_view::npos || sigAt == 0 ||
        all[sigAt - 1] != '\n')
        return out;
    const std::string_view lines = all.substr(0, sigAt);
    // 8 is the length of "alairas="; the rest of that line must be 128 hex digits.
    const auto sig =
        fromHex<crypto_sign_BYTES>(all.substr(sigAt + 8, all.find('\n', sigAt) - (sigAt + 8)));
    // The message is everything before "alairas=", including the newline in front of it, just as
    // signFile signed it.
    if (!sig || crypto_sign_verify_detached(sig->data(),
                                            reinterpret_cast<const unsigned char*>(lines.data()),
                                            lines.size(), key.data()) != 0)
        return out;
    // Only what was signed is read from here on.
    const auto name = lineValue(lines, "fajl");
    const auto version = lineValue(lines, "verzio");
    const auto size = lineValue(lines, "meret");
    const auto hash = lineValue(lines, "tartalom");
    const auto actual = contentHash(file);
    // The size is compared as text, so it must be written as std::to_string writes it. A file that
    // cannot be read also ends as Bad.
    if (!name || !version || !size || !hash || !actual || actual->first != *hash ||
        std::to_string(actual->second) != *size)
        return out;
    // An empty servedName skips this test. Names match without regard to case, versions must be
    // identical.
    if (!servedName.empty() &&
        (!sameName(*name, servedName) || *version != programVersion(servedName)))
        return out;
    out.result = SignatureResult::Good;
    out.file = *name;
    out.version = *version;
    return out;
}

bool makeKeyPair(const fs::path& secretFile, const fs::path& publicFile) {
    if (!ready()) return false;
    PublicKey pk;
    SecretKey sk;
    crypto_sign_keypair(pk.data(), sk.data());
    // The public file is tried only when the secret one was written.
    const bool ok = writeNew(secretFile, toHex(sk), true) && writeNew(publicFile, toHex(pk), false);
    sodium_memzero(sk.data(), sk.size());
    return ok;
}

// The name signed is the last part of the path, so the file must already carry the name it will be
// served under.
bool signFile(const fs::path& file, const SecretKey& key, const fs::path& signatureFile) {
    if (!ready()) return false;
    const std::string name = file.filename().string();
    const std::string version = programVersion(name);
    const auto hash = contentHash(file);
    // The hash comes before the signature file is opened for truncation, so an unreadable input
    // leaves an earlier signature as it was.
    if (!hash) return false;
    const std::string lines = manifestLines(name, version, hash->second, hash->first);
    std::array<unsigned char, crypto_sign_BYTES> sig{};
    crypto_sign_detached(sig.data(), nullptr, reinterpret_cast<const unsigned char*>(lines.data()),
                         lines.size(), key.data());
    std::ofstream out(signatureFile, std::ios::binary | std::ios::trunc);
    out << lines << "alairas=" << toHex(sig) << '\n';
    return bool(out.flush());
}

} // namespace wz::service
