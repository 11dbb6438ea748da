/*
 * Loads and saves the FTP account. Defaults come from the ini settings, and small text files in
 * the main directory replace them field by field. The password is kept as a marker followed by the
 * hex digits of a libsodium secret box, whose key lies in a file of its own beside the user's
 * settings. A password found without the marker is sealed in its place when read, so loading may
 * also write to disk.
 */
#include "service/ftp_settings.h"

#include "core/platform/files.h"
#include "core/platform/settings.h"
#include "core/rules/crypt.h"
#include "core/rules/ini.h"
#include "core/rules/text.h"
#include "core/store/store_error.h"

#include <sodium.h>

#include <array>
#include <fstream>
#include <optional>
#include <sstream>
#include <sys/stat.h>

namespace wz::service {

namespace fs = std::filesystem;

namespace {

// Tells a sealed password from other forms. If it changed, values already sealed would no longer
// be recognised.
constexpr std::string_view kSealMarker = "wzpw1:";

// An unreadable file gives nullopt, an empty one an empty text, so an empty settings file still
// replaces its default.
std::optional<std::string> readWhole(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeWhole(const fs::path& file, std::string_view text) {
    const fs::path tmp = file.string() + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(text.data(), std::streamsize(text.size()));
        // Flushing brings a write error out before the rename, so the old file stays as it was
        // when the new text could not be written.
        if (!out.flush()) {
            std::error_code ec;
            fs::remove(tmp, ec);
            throw store::StoreError(store::ErrorCode::Io, file.string(), "nem írható");
        }
    }
    std::error_code ec;
    fs::rename(tmp, file, ec);
    if (ec) {
        fs::remove(tmp, ec);
        throw store::StoreError(store::ErrorCode::Io, file.string(), "nem írható");
    }
}

std::string fit(std::string_view value) {
    // Trimmed before the cut, so blanks at the ends do not use up the width.
    std::string v(core::trim(value));
    if (v.size() > kFtpFieldWidth) v.resize(kFtpFieldWidth);
    return v;
}

void initSodium() {
    // sodium_init() returns 1 when it has already run, so only a negative result is a failure and
    // each caller may call it again.
    if (sodium_init() < 0)
        throw store::StoreError(store::ErrorCode::Io, "", "a titkosító könyvtár nem indul");
}

// The key, made when missing; nullopt when it can neither be read nor made.
std::optional<std::array<unsigned char, crypto_secretbox_KEYBYTES>> key(const fs::path& keyFile,
                                                                        bool make) {
    std::array<unsigned char, crypto_secretbox_KEYBYTES> k{};
    // A file of any other length than the key's counts as missing.
    if (auto bytes = readWhole(keyFile); bytes && bytes->size() == k.size()) {
        std::copy(bytes->begin(), bytes->end(), k.begin());
        return k;
    }
    // Unsealing asks without make, since a fresh key could not open what another one sealed.
    if (!make) return std::nullopt;
    randombytes_buf(k.data(), k.size());
    std::error_code ec;
    fs::create_directories(keyFile.parent_path(), ec);
    const fs::path tmp = keyFile.string() + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        // Only the owner may read the key, before anything is in it.
        ::chmod(tmp.c_str(), S_IRUSR | S_IWUSR);
        out.write(reinterpret_cast<const char*>(k.data()), std::streamsize(k.size()));
        if (!out.flush()) return std::nullopt;
    }
    // The key gets its name only when complete, so a reader does not meet half of it.
    fs::rename(tmp, keyFile, ec);
    if (ec) return std::nullopt;
    return k;
}

std::string hex(const unsigned char* data, size_t n) {
    // sodium_bin2hex also writes a closing zero: 2 bytes need room for 5 characters, and pop_back
    // leaves 4.
    std::string out(n * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), data, n);
    out.pop_back();
    return out;
}

} // namespace

// The path is empty when there is no user settings file; sealPassword() then throws.
fs::path passwordKeyFile() {
    const fs::path settings = core::userSettingsFile();
    return settings.empty() ? fs::path{} : settings.parent_path() / "ftppw.key";
}

std::string sealPassword(const std::string& clear, const fs::path& keyFile) {
    if (keyFile.empty())
        throw store::StoreError(store::ErrorCode::Io, "",
                                "nincs felhasználói beállítási mappa a jelszó kulcsának");
    initSodium();
    const auto k = key(keyFile, true);
    if (!k)
        throw store::StoreError(store::ErrorCode::Io, keyFile.string(),
                                "a jelszó kulcsa nem írható");
    // The box holds the nonce (24 bytes), the authentication tag (16) and the encrypted text, as
    // long as the clear one. A password of 8 bytes makes 48 bytes, so 96 hex digits after the
    // marker.
    std::string box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + clear.size(), '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(box.data());
    // A nonce must not repeat under the same key, so each sealing draws a new one and the same
    // password gives a different text every time. It is stored in front because opening needs it.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(clear.data()), clear.size(), nonce,
                          k->data());
    return std::string(kSealMarker) +
           hex(reinterpret_cast<const unsigned char*>(box.data()), box.size());
}

std::string unsealPassword(const std::string& stored, const fs::path& keyFile) {
    if (!stored.starts_with(kSealMarker)) return core::decrypt(stored);
    initSodium();
    const auto k = key(keyFile, false);
    if (!k) return {};
    const std::string_view text = std::string_view(stored).substr(kSealMarker.size());
    std::string box(text.size() / 2, '\0');
    size_t len = 0;
    // Any character that is not a hex digit, a line end included, makes the decoding fail. The
    // length test must come before the subtraction below, which would wrap round on a shorter box.
    if (sodium_hex2bin(reinterpret_cast<unsigned char*>(box.data()), box.size(), text.data(),
                       text.size(), nullptr, &len, nullptr) != 0 ||
        len < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
        return {};
    const auto* nonce = reinterpret_cast<const unsigned char*>(box.data());
    std::string clear(len - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
    // Fails when the key is another one or the text was altered. The empty result looks the same
    // to the caller as an empty password.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(clear.data()),
                                   nonce + crypto_secretbox_NONCEBYTES,
                                   len - crypto_secretbox_NONCEBYTES, nonce, k->data()) != 0)
        return {};
    return clear;
}

namespace {

// The download account's password of "wzelbor.ini" (the main directory's, else the user's). A
// password written there in clear is sealed in its place at first reading: the main
// directory's file travels with every backup and year archive.
std::string settingsPassword(const fs::path& mainDir) {
    fs::path ini = core::entryPath(mainDir, core::kIniFileName);
    std::string value(core::trim(core::getiniFile(ini, "ftppw")));
    if (value.empty()) {
        // The path moves along with the search, so the sealed value is written back to the file
        // the clear one came from.
        ini = core::userSettingsFile();
        if (ini.empty()) return {};
        value = std::string(core::trim(core::getiniFile(ini, "ftppw")));
    }
    if (value.empty()) return {};
    if (value.starts_with(kSealMarker)) return unsealPassword(value, passwordKeyFile());
    try {
        core::setiniFile(ini, "ftppw", sealPassword(value, passwordKeyFile()));
    } catch (const store::StoreError&) { // still usable as it is; sealed at the next reading
    }
    return value;
}

} // namespace

FtpSettings defaultFtpSettings(const fs::path& mainDir) {
    FtpSettings s;
    s.server = core::settingValue(mainDir, "ftpszerver");
    s.directory = "LETWZELBOR";
    s.user = core::settingValue(mainDir, "ftpuser");
    s.password = settingsPassword(mainDir);
    s.file = "micikkek";
    return s;
}

FtpSettings readFtpSettings(const fs::path& mainDir) {
    FtpSettings s = defaultFtpSettings(mainDir);
    // Fills the field only if the file exists and can be read, and also returns its content, so
    // the caller can tell a missing file from an empty one.
    auto take = [&](std::string_view name, std::string& field) {
        const auto entry = core::findEntry(mainDir, name);
        if (!entry) return std::optional<std::string>{};
        auto bytes = readWhole(*entry);
        if (bytes) field = *bytes;
        return bytes;
    };
    take("ftpszerver.txt", s.server);
    take("ftpkvt.txt", s.directory);
    take("ftpuser.txt", s.user);
    take("ftpfilnev.txt", s.file);
    std::string stored;
    // Without this file the password from the ini settings stays.
    if (take("ftppw.txt", stored)) {
        s.password = unsealPassword(stored, passwordKeyFile());
        // The scrambled form of an earlier installation is replaced by the sealed one.
        if (!stored.starts_with(kSealMarker)) {
            try {
                writeWhole(core::entryPath(mainDir, "ftppw.txt"),
                           sealPassword(s.password, passwordKeyFile()));
            } catch (const store::StoreError&) { // still readable as it is; sealed next time
            }
        }
    }
    return s;
}

// Each file is replaced on its own, so an exception part way leaves the earlier ones new and the
// rest as they were.
void writeFtpSettings(const fs::path& mainDir, const FtpSettings& settings) {
    writeWhole(core::entryPath(mainDir, "ftpszerver.txt"), fit(settings.server));
    writeWhole(core::entryPath(mainDir, "ftpkvt.txt"), fit(settings.directory));
    writeWhole(core::entryPath(mainDir, "ftpuser.txt"), fit(settings.user));
    // The clear password is cut to the width before sealing, because a shortened seal would no
    // longer open.
    writeWhole(core::entryPath(mainDir, "ftppw.txt"),
               sealPassword(fit(settings.password), passwordKeyFile()));
    writeWhole(core::entryPath(mainDir, "ftpfilnev.txt"), fit(settings.file));
}

} // namespace wz::service
