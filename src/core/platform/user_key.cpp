/*
 * Keeps one small file per installation and user, holding the key on its first line and the
 * fingerprint of the last remembered value on its second. The file's name comes from the id in the
 * main directory's ini file, so every access reads that id first. Reading leaves both files alone,
 * while the first write also creates the id. No content is cached in the object, so each call sees
 * what is on disk.
 */
#include "core/platform/user_key.h"

#include "core/platform/files.h"
#include "core/platform/settings.h"
#include "core/rules/ini.h"
#include "core/rules/text.h"
#include "core/store/store_error.h"

#include <cctype>

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace wz::core {

namespace fs = std::filesystem;

namespace {

std::string randomHex(int digits) {
    std::random_device rd;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string s;
    for (int i = 0; i < digits; ++i) s += kHex[rd() % 16];
    return s;
}

std::string fingerprint(std::string_view stored, std::string_view key) {
    uint64_t h = 0xCBF29CE484222325ull; // FNV-1a over key and value
    for (char c : key) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
    // A separator between key and value: without it, key "ab" with value "c" would hash the same
    // as key "a" with value "bc".
    h = (h ^ 0xFF) * 0x100000001B3ull;
    // Trailing blanks are left out, so a value read back from a padded field still matches.
    for (char c : trimRight(stored)) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

std::string currentId(const fs::path& mainDir) {
    return std::string(trim(getiniFile(entryPath(mainDir, kIniFileName), kInstallationIdSetting)));
}

// The installation's id, given it on the first key written for it.
std::string installationId(const fs::path& mainDir) {
    std::string id = currentId(mainDir);
    if (!id.empty()) return id;
    id = randomHex(16);
    setiniFile(entryPath(mainDir, kIniFileName), kInstallationIdSetting, id);
    return id;
}

} // namespace

fs::path userKeyDirectory() {
    const fs::path settings = userSettingsFile();
    return settings.empty() ? fs::path() : settings.parent_path() / "keys";
}

UserKey::UserKey(const fs::path& mainDir, fs::path keyDir)
    : mainDir_(mainDir), keyDir_(std::move(keyDir)) {
    if (keyDir_.empty()) keyDir_ = userKeyDirectory();
    if (keyDir_.empty())
        throw store::StoreError(store::ErrorCode::Io, mainDir.string(), "no home folder for keys");
}

fs::path UserKey::file() const {
    return fileFor(currentId(mainDir_));
}

fs::path UserKey::fileFor(const std::string& rawId) const {
    std::string id;
    // An id of "a-1/b" gives "a1b.key"; one with no letters or digits gives an empty path, which
    // read() takes as no key and write() refuses.
    for (char c : rawId)
        if (std::isalnum(static_cast<unsigned char>(c))) id += c; // a hand-edited id stays a name
    return id.empty() ? fs::path() : keyDir_ / (id + ".key");
}

std::optional<UserKey::Content> UserKey::read() const {
    const fs::path f = file();
    if (f.empty()) return std::nullopt;
    std::ifstream in(f, std::ios::binary);
    if (!in) return std::nullopt;
    Content c;
    std::getline(in, c.key);
    std::getline(in, c.fingerprint);
    c.key = std::string(trim(c.key));
    if (c.key.empty()) return std::nullopt;
    return c;
}

void UserKey::write(const Content& c) {
    // Uses installationId(), not file(), because the id may not exist before the first write.
    const fs::path target = fileFor(installationId(mainDir_));
    if (target.empty())
        throw store::StoreError(store::ErrorCode::Io, mainDir_.string(), "bad installation id");
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    ::chmod(target.parent_path().c_str(), 0700);
    writeOwnerOnly(target, c.key + "\n" + c.fingerprint + "\n");
}

std::optional<std::string> UserKey::key() const {
    auto c = read();
    if (!c) return std::nullopt;
    return c->key;
}

std::string UserKey::keyOrCreate() {
    if (auto k = key()) return *k;
    return renew();
}

std::string UserKey::renew() {
    // The empty fingerprint matches no value, as a real one has 16 digits, so wrote() stays false
    // until remember() is called.
    Content c{randomHex(32), {}};
    write(c);
    return c.key;
}

bool UserKey::wrote(std::string_view stored) const {
    auto c = read();
    return c && c->fingerprint == fingerprint(stored, c->key);
}

void UserKey::remember(std::string_view stored) {
    // With no key yet, this writes the file once with a new key, and the write below adds the
    // fingerprint.
    Content c{keyOrCreate(), {}};
    c.fingerprint = fingerprint(stored, c.key);
    write(c);
}

} // namespace wz::core
