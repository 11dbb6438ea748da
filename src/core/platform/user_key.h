#pragma once
// Keys that must not travel with the installation: kept in a file of the user's own settings
// folder that only its owner may read, one per installation. A backup or a copy of the main
// directory carries the protected values but never the key that opens them.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace wz::core {

// The installation's identity in "wzelbor.ini" of the main directory; made at random on first
// key written, so each installation gets its own key file; reading writes nothing.
inline constexpr std::string_view kInstallationIdSetting = "telepazon";

class UserKey {
public:
    // For the installation in `mainDir`; `keyDir` is where the key files are (the user's
    // settings folder when empty).
    explicit UserKey(const std::filesystem::path& mainDir, std::filesystem::path keyDir = {});

    // The key, nullopt when this user has none for the installation yet.
    std::optional<std::string> key() const;
    // The key, made at random and written (owner-only) when there is none.
    std::string keyOrCreate();
    // A fresh key in place of the old one (a workstation that could not open the stored value).
    std::string renew();

    // Whether `stored` is the protected value this key last wrote: a value that another
    // workstation protected with its own key does not open with this one.
    bool wrote(std::string_view stored) const;
    // Remembers `stored` as written with this key.
    void remember(std::string_view stored);

    // Where the key is (empty before the installation has an id).
    std::filesystem::path file() const;

private:
    struct Content {
        std::string key, fingerprint;
    };
    std::optional<Content> read() const;
    void write(const Content& c);
    std::filesystem::path fileFor(const std::string& id) const;
    std::filesystem::path mainDir_, keyDir_;
};

// The folder of the key files: "keys" beside the user's settings file.
std::filesystem::path userKeyDirectory();

} // namespace wz::core
