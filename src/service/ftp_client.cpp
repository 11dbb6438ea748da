/*
 * Talks to FTP servers through libcurl, with one easy handle behind each integer handle given out.
 * Opening proves the login by listing a directory; a later directory change sets the path that
 * searches, downloads and uploads build on. A search lists once, keeps the matching names and
 * hands them out one by one. Each transfer runs through one wrapper, which checks a cancel flag
 * shared by all connections and notes the reason for a failure. Options stay on an easy handle
 * between calls, so a transfer first clears what another kind may have left.
 */
#include "service/ftp_client.h"

#include "core/platform/settings.h"
#include "core/rules/text.h"
#include "service/ftp_names.h"

#include <curl/curl.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <vector>

namespace wz::service {

namespace fs = std::filesystem;

std::string_view ftpOpenErrorText(int kind) {
    switch (kind) {
    case kFtpTooManyRequests:
        return "Túl sok hozzáférés-kérés.";
    case kFtpNoConnection:
        return "Nincs FTP kapcsolat.";
    case kFtpNoInternet:
        return "Nincs Internet.";
    case kFtpUnknownUser:
        return "Ismeretlen FTP felhasználónév.";
    case kFtpNoAnswer:
        return kFtpNoAnswerText;
    default:
        return "Ismeretlen hiba.";
    }
}

// Only the word "nem", in upper or lower case, turns encryption off. A missing or misspelt value
// gives Required, so a slip in the setting cannot send the login in clear.
FtpTls ftpTlsSetting(const fs::path& mainDir) {
    const std::string v = core::asciiUpper(core::settingValue(mainDir, "ftptls"));
    if (v == "NEM") return FtpTls::Never;
    return FtpTls::Required;
}

namespace {

// Clients may be built on several threads, yet libcurl's process-wide setup must run once, before
// the first easy handle is made.
void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The data has no closing zero, so its length is passed on. Returning any other count than the one
// received would make libcurl abort the transfer.
size_t appendText(char* data, size_t size, size_t n, void* user) {
    static_cast<std::string*>(user)->append(data, size * n);
    return size * n;
}

size_t writeFile(char* data, size_t size, size_t n, void* user) {
    // fwrite counts items and libcurl expects bytes. A short count, as on a full disk, ends the
    // transfer with an error.
    return std::fwrite(data, size, n, static_cast<FILE*>(user)) * size;
}

size_t readFile(char* data, size_t size, size_t n, void* user) {
    return std::fread(data, size, n, static_cast<FILE*>(user));
}

// Each part of a remote path escaped on its own, so a name cannot add a directory or a command.
std::string escaped(CURL* easy, std::string_view name) {
    // The escaped text is allocated by libcurl, so it is copied before curl_free; a null result
    // becomes an empty string.
    char* e = curl_easy_escape(easy, name.data(), int(name.size()));
    std::string out = e ? e : "";
    curl_free(e);
    return out;
}

// One login and its search state. Each part in dir ends in "/", so base, "/", dir and a file name
// join into a URL as they are. The struct does not free its easy handle: a failed open(), close()
// and the client's destructor do.
struct Connection {
    CURL* easy = nullptr;
    std::string base; // "ftp://server"
    std::string dir;  // escaped, "" for the login directory
    std::vector<std::string> matches;
    size_t next = 0;
};

class CurlFtpClient : public FtpClient {
public:
    CurlFtpClient(FtpTls tls, FtpTimeouts timeouts) : tls_(tls), timeouts_(timeouts) {
        globalInit();
    }
    ~CurlFtpClient() override {
        for (auto& [h, c] : connections_) curl_easy_cleanup(c.easy);
    }

    // The connection enters the map only after the login has worked, so every failing path must
    // free the easy handle itself.
    int open(std::string_view server, std::string_view user, std::string_view password) override {
        Connection c;
        c.easy = curl_easy_init();
        if (!c.easy) return kFtpOtherError;
        const std::string host(core::trim(server));
        c.base = host.find("://") == std::string::npos ? "ftp://" + host : host;
        while (!c.base.empty() && c.base.back() == '/') c.base.pop_back();
        const std::string u(core::trim(user));
        const std::string p(core::trim(password));
        // libcurl copies string options, so these local strings need not outlive the call.
        curl_easy_setopt(c.easy, CURLOPT_USERNAME, u.c_str());
        curl_easy_setopt(c.easy, CURLOPT_PASSWORD, p.c_str());
        // A server that accepts and then goes silent must not hold the program: every wait has
        // its limit, and a transfer slower than a byte a second counts as stalled.
        curl_easy_setopt(c.easy, CURLOPT_CONNECTTIMEOUT, timeouts_.connectSeconds);
        curl_easy_setopt(c.easy, CURLOPT_FTP_RESPONSE_TIMEOUT, timeouts_.stalledSeconds);
        // With the default times, 30 seconds below one byte a second end the transfer with
        // CURLE_OPERATION_TIMEDOUT, which perform() notes as NoAnswer.
        curl_easy_setopt(c.easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(c.easy, CURLOPT_LOW_SPEED_TIME, timeouts_.stalledSeconds);
        // libcurl calls the progress function only when NOPROGRESS is 0; without this line
        // cancel() could not stop a transfer already running.
        curl_easy_setopt(c.easy, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(c.easy, CURLOPT_XFERINFOFUNCTION, &progress);
        curl_easy_setopt(c.easy, CURLOPT_XFERINFODATA, &cancelled_);
        // Keeps libcurl from using signals for its timeouts, which do not suit a program with
        // several threads.
        curl_easy_setopt(c.easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(c.easy, CURLOPT_PROTOCOLS_STR, "ftp,ftps");
        // CURLUSESSL_ALL makes the transfer fail when TLS cannot be had; CURLUSESSL_TRY would go
        // on in clear.
        curl_easy_setopt(c.easy, CURLOPT_USE_SSL,
                         tls_ == FtpTls::Required ? CURLUSESSL_ALL
                         : tls_ == FtpTls::Never  ? CURLUSESSL_NONE
                                                  : CURLUSESSL_TRY);
        std::string listing;
        // The listing's text is not used: the request is there to make libcurl connect and log in.
        const CURLcode rc = perform(c, [&] { return list(c, c.base + "/", listing); });
        if (rc != CURLE_OK) {
            // A timeout noted by perform() is reported as kFtpNoAnswer before openError() can
            // class it as no connection. A cancel has no case of its own there, so the caller
            // learns of it from lastFailure().
            const int kind =
                failure_ == FtpFailure::NoAnswer ? kFtpNoAnswer : openError(c.easy, rc);
            curl_easy_cleanup(c.easy);
            return kind;
        }
        // Handles count up from 0 and are not reused, so a closed one finds nothing instead of
        // another connection. Negative values stay free for the errors.
        const int handle = nextHandle_++;
        connections_.emplace(handle, std::move(c));
        return handle;
    }

    // Rebuilds the path part by part, always from the login directory: "/a b//c/" becomes
    // "a%20b/c/", since empty parts are dropped. An empty text selects the login directory itself.
    bool setDirectory(int handle, std::string_view directory) override {
        Connection* c = find(handle);
        if (!c) return false;
        std::string path;
        for (std::string_view rest = core::trim(directory); !rest.empty();) {
            const size_t slash = rest.find('/');
            const std::string_view part = rest.substr(0, slash);
            if (!part.empty()) path += escaped(c->easy, part) + "/";
            // Without a slash this was the last part; npos + 1 wraps to 0, so going on would
            // repeat it for ever.
            if (slash == std::string_view::npos) break;
            rest.remove_prefix(slash + 1);
        }
        std::string listing;
        if (perform(*c, [&] { return list(*c, c->base + "/" + path, listing); }) != CURLE_OK)
            return false;
        // Stored only after the listing has worked, so a failed change keeps the former directory.
        c->dir = path;
        return true;
    }

    std::string findFirst(int handle, std::string_view pattern) override {
        Connection* c = find(handle);
        if (!c) return {};
        // The old matches go first, so after a failed listing findNext() has nothing left to
        // return.
        c->matches.clear();
        c->next = 0;
        std::string listing;
        if (perform(*c, [&] { return list(*c, c->base + "/" + c->dir, listing); }) != CURLE_OK)
            return {};
        size_t start = 0;
        while (start < listing.size()) {
            size_t end = listing.find('\n', start);
            // The last line may lack its newline: "a.zip\r\nb.zip" still yields both names, the
            // first without its "\r".
            if (end == std::string::npos) end = listing.size();
            std::string name = listing.substr(start, end - start);
            if (!name.empty() && name.back() == '\r') name.pop_back();
            if (matchesPattern(name, pattern)) c->matches.push_back(name);
            start = end + 1;
        }
        return findNext(handle);
    }

    std::string findNext(int handle) override {
        Connection* c = find(handle);
        if (!c || c->next >= c->matches.size()) return {};
        return c->matches[c->next++];
    }

    void get(int handle, std::string_view remote, const fs::path& local) override {
        Connection* c = find(handle);
        if (!c) return;
        // The temporary name lies in the same directory as the target, so the rename does not have
        // to cross file systems.
        const fs::path part = local.string() + ".letoltes";
        FILE* out = std::fopen(part.c_str(), "wb");
        if (!out) return;
        reset(*c);
        const std::string url = c->base + "/" + c->dir + escaped(c->easy, remote);
        curl_easy_setopt(c->easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(c->easy, CURLOPT_WRITEFUNCTION, &writeFile);
        curl_easy_setopt(c->easy, CURLOPT_WRITEDATA, out);
        const CURLcode rc = perform(*c, [&] { return curl_easy_perform(c->easy); });
        // Closing writes out the buffered rest, so a full disk may show only here; the result
        // counts as much as libcurl's.
        const bool written = std::fclose(out) == 0;
        std::error_code ec;
        // Only a whole file takes the name: a broken transfer leaves nothing behind.
        if (rc == CURLE_OK && written) {
            fs::rename(part, local, ec);
            if (!ec) return;
        }
        fs::remove(part, ec);
    }

    bool put(int handle, const fs::path& local, std::string_view remote) override {
        Connection* c = find(handle);
        if (!c) return false;
        FILE* in = std::fopen(local.c_str(), "rb");
        if (!in) return false;
        std::error_code ec;
        const auto size = fs::file_size(local, ec);
        reset(*c);
        const std::string url = c->base + "/" + c->dir + escaped(c->easy, remote);
        curl_easy_setopt(c->easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(c->easy, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(c->easy, CURLOPT_READFUNCTION, &readFile);
        curl_easy_setopt(c->easy, CURLOPT_READDATA, in);
        // When the size cannot be read, the -1 set by reset() stays, which tells libcurl that the
        // length is unknown.
        if (!ec) curl_easy_setopt(c->easy, CURLOPT_INFILESIZE_LARGE, curl_off_t(size));
        const CURLcode rc = perform(*c, [&] { return curl_easy_perform(c->easy); });
        std::fclose(in);
        return rc == CURLE_OK;
    }

    void close(int handle) override {
        auto it = connections_.find(handle);
        if (it == connections_.end()) return;
        curl_easy_cleanup(it->second.easy);
        connections_.erase(it);
    }

    FtpFailure lastFailure() const override { return failure_; }
    void cancel() override { cancelled_ = true; }

private:
    static int progress(void* cancelled, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        // A result other than 0 makes libcurl stop with CURLE_ABORTED_BY_CALLBACK.
        return static_cast<std::atomic<bool>*>(cancelled)->load() ? 1 : 0;
    }

    // Runs one transfer and notes why it failed.
    template <class Transfer> CURLcode perform(Connection&, Transfer transfer) {
        if (cancelled_) {
            failure_ = FtpFailure::Cancelled;
            return CURLE_ABORTED_BY_CALLBACK;
        }
        const CURLcode rc = transfer();
        // A transfer that finished counts as a success even if cancel() came meanwhile. Among
        // failures the flag is tested before the timeout, so a cancelled call is not reported as a
        // silent server.
        if (rc == CURLE_OK)
            failure_ = FtpFailure::None;
        else if (cancelled_ || rc == CURLE_ABORTED_BY_CALLBACK)
            failure_ = FtpFailure::Cancelled;
        else if (rc == CURLE_OPERATION_TIMEDOUT)
            failure_ = FtpFailure::NoAnswer;
        else
            failure_ = FtpFailure::Other;
        return rc;
    }

    Connection* find(int handle) {
        auto it = connections_.find(handle);
        return it == connections_.end() ? nullptr : &it->second;
    }

    // Undoes what put() and list() set. Otherwise a download after a listing would still ask for
    // names only, and the read pointer would keep a file that put() has closed.
    static void reset(Connection& c) {
        curl_easy_setopt(c.easy, CURLOPT_UPLOAD, 0L);
        curl_easy_setopt(c.easy, CURLOPT_DIRLISTONLY, 0L);
        curl_easy_setopt(c.easy, CURLOPT_NOBODY, 0L);
        curl_easy_setopt(c.easy, CURLOPT_READFUNCTION, nullptr);
        curl_easy_setopt(c.easy, CURLOPT_READDATA, nullptr);
        curl_easy_setopt(c.easy, CURLOPT_INFILESIZE_LARGE, curl_off_t(-1));
    }

    static CURLcode list(Connection& c, const std::string& url, std::string& out) {
        reset(c);
        curl_easy_setopt(c.easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(c.easy, CURLOPT_DIRLISTONLY, 1L);
        curl_easy_setopt(c.easy, CURLOPT_WRITEFUNCTION, &appendText);
        curl_easy_setopt(c.easy, CURLOPT_WRITEDATA, &out);
        return curl_easy_perform(c.easy);
    }

    static int openError(CURL* easy, CURLcode rc) {
        long reply = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &reply);
        // Reply 421 means that the service is not available; it is tested first because the curl
        // code alone would not show it.
        if (reply == 421) return kFtpTooManyRequests;
        switch (rc) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return kFtpNoInternet;
        case CURLE_COULDNT_CONNECT:
        case CURLE_OPERATION_TIMEDOUT:
        case CURLE_FTP_WEIRD_SERVER_REPLY:
        case CURLE_USE_SSL_FAILED:
            return kFtpNoConnection;
        case CURLE_LOGIN_DENIED:
            return kFtpUnknownUser;
        default:
            return kFtpOtherError;
        }
    }

    FtpTls tls_;
    FtpTimeouts timeouts_;
    std::atomic<bool> cancelled_{false};
    FtpFailure failure_ = FtpFailure::None;
    std::map<int, Connection> connections_;
    int nextHandle_ = 0;
};

} // namespace

std::unique_ptr<FtpClient> makeCurlFtpClient(FtpTls tls, FtpTimeouts timeouts) {
    return std::make_unique<CurlFtpClient>(tls, timeouts);
}

} // namespace wz::service
