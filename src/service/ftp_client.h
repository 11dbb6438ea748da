#pragma once
// The FTP client the update screens use, by handle as the screens expect it. The real one
// speaks over libcurl; tests may put another behind the same calls.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace wz::service {

// What a negative result of open() means.
enum FtpOpenError : int {
    kFtpTooManyRequests = -1,
    kFtpNoConnection = -2,
    kFtpNoInternet = -3,
    kFtpUnknownUser = -4,
    kFtpNoAnswer = -5, // connected, then silent beyond the time allowed
    kFtpOtherError = -9,
};
// The text of each kind, for the box titled "A szerver nem elérhető!".
std::string_view ftpOpenErrorText(int kind);
inline constexpr std::string_view kFtpOpenErrorTitle = "A szerver nem elérhető!";

// Why the last call failed, where it did.
enum class FtpFailure {
    None,
    NoAnswer,  // the server stopped answering: a timeout fired
    Cancelled, // cancel() was called
    Other,
};
inline constexpr std::string_view kFtpNoAnswerText = "Az FTP kiszolgáló nem válaszol.";
inline constexpr std::string_view kFtpCancelledText = "Az FTP átvitel megszakítva.";

// How long the client waits: for the connection, and for a transfer that moves less than a
// byte a second.
struct FtpTimeouts {
    long connectSeconds = 15;
    long stalledSeconds = 30;
};

class FtpClient {
public:
    virtual ~FtpClient() = default;
    // Server, user and password are trimmed. A handle >= 0, or an FtpOpenError.
    virtual int open(std::string_view server, std::string_view user, std::string_view password) = 0;
    // True when the directory exists; it is then the current one.
    virtual bool setDirectory(int handle, std::string_view directory) = 0;
    // Names in the current directory matching a pattern with "?" wildcards; empty when none
    // (more).
    virtual std::string findFirst(int handle, std::string_view pattern) = 0;
    virtual std::string findNext(int handle) = 0;
    // Downloads into `local`; the file appears there only when the whole of it has arrived.
    virtual void get(int handle, std::string_view remote, const std::filesystem::path& local) = 0;
    virtual bool put(int handle, const std::filesystem::path& local, std::string_view remote) = 0;
    virtual void close(int handle) = 0;

    // The failure of the last call that failed since the last successful one.
    virtual FtpFailure lastFailure() const { return FtpFailure::None; }
    // From any thread: the call under way (and every later one) gives up as soon as it can.
    virtual void cancel() {}
};

// Whether the connection is encrypted: TLS when the server offers it (explicit FTPS), always,
// or never. The login crosses in clear without it, so it is required unless the setting
// "ftptls" of "wzelbor.ini" says "nem" (the update screen's choice, which warns).
enum class FtpTls { WhenOffered, Required, Never };
FtpTls ftpTlsSetting(const std::filesystem::path& mainDir);

std::unique_ptr<FtpClient> makeCurlFtpClient(FtpTls tls = FtpTls::Required,
                                             FtpTimeouts timeouts = {});

} // namespace wz::service
