/*
 * Fetches http and https URLs through libcurl and local files from the assets folder, both driven
 * by poll() without blocking on the network. get() sorts a URL by its scheme and queues either a
 * transfer or a disk job; even a refusal is queued, so its error is delivered by a later poll().
 * poll() first drops abandoned transfers, then works off the disk queue, then lets libcurl advance
 * and collects finished transfers. Each request ends through finish(), which sets its error,
 * status and done flag.
 */
#include "platform/device/web_fetch.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <fstream>
#include <optional>
#include <string_view>
#include <system_error>

#include "platform/device/files.hpp"

namespace device {

namespace fs = std::filesystem;

namespace {

// libcurl's process-wide state, set up with the first fetcher and released at exit.
struct CurlGlobal {
    bool ok;
    CurlGlobal() : ok(curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK) {}
    ~CurlGlobal() {
        if (ok) curl_global_cleanup();
    }
};

// The function-local static is set up once, on the first call; if that setup fails, later calls
// report the same failure and do not retry.
bool curl_ready() {
    static CurlGlobal global;
    return global.ok;
}

// Negative durations become 0, which libcurl reads as no limit for the total timeout and as its
// built-in default for the connect timeout.
long clamp_long(long long v) {
    return static_cast<long>(std::clamp<long long>(v, 0, LONG_MAX));
}

std::string too_large_text(std::size_t limit) {
    return "body larger than " + std::to_string(limit) + " bytes";
}

// Returns -1 for a character that is not a hex digit, which percent_decode takes as a malformed
// escape.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> percent_decode(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '%') {
            out += in[i];
            continue;
        }
        // An escape needs two characters after the '%': "%4" has size 2, so 0 + 2 >= 2 refuses it,
        // while "%41" passes and gives 4 * 16 + 1 = 65, the letter 'A'.
        if (i + 2 >= in.size()) return std::nullopt;
        const int hi = hex_value(in[i + 1]), lo = hex_value(in[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        const char c = static_cast<char>(hi * 16 + lo);
        // A zero byte would end the path early once it reaches the system as a C string, so the
        // name opened would differ from the name checked.
        if (c == '\0') return std::nullopt;
        out += c;
        i += 2;
    }
    return out;
}

// The scheme of url in lower case, or nothing when url does not start with one.
std::optional<std::string> scheme_of(std::string_view url) {
    const auto colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    std::string scheme;
    for (std::size_t i = 0; i < colon; ++i) {
        const auto c = static_cast<unsigned char>(url[i]);
        const bool allowed =
            std::isalpha(c) || (i > 0 && (std::isdigit(c) || c == '+' || c == '-' || c == '.'));
        if (!allowed) return std::nullopt;
        scheme += static_cast<char>(std::tolower(c));
    }
    return scheme;
}

// The local path a file: URL names, or nothing when it names another host or is malformed.
std::optional<fs::path> file_url_path(std::string_view url) {
    std::string_view rest = url.substr(url.find(':') + 1);
    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        const auto slash = rest.find('/');
        if (slash == std::string_view::npos) return std::nullopt;
        const std::string_view host = rest.substr(0, slash);
        if (!host.empty() && host != "localhost") return std::nullopt;
        rest.remove_prefix(slash);
    }
    // The query and fragment are cut before decoding, so an escaped "%3F" stays part of the file
    // name instead of starting a query.
    rest = rest.substr(0, rest.find_first_of("?#"));
    auto decoded = percent_decode(rest);
    // Relative paths such as the one in "file:a" are refused, since there is no base folder to
    // resolve them against.
    if (!decoded || decoded->empty() || decoded->front() != '/') return std::nullopt;
    return fs::path(*decoded);
}

}  // namespace

// One transfer handed to libcurl. The body grows only through on_write, which enforces the
// size limit itself: a chunked body announces no length for libcurl to check.
struct Transfer {
    // libcurl keeps raw pointers to this object and to its error buffer, so it must stay at one
    // address while the transfer runs; that is why the list holds unique_ptrs.
    std::shared_ptr<WebRequest> request;
    CURL* easy = nullptr;
    std::vector<uint8_t> body;
    std::size_t limit = 0;
    bool too_large = false;
    char errbuf[CURL_ERROR_SIZE] = {};

    static size_t on_write(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const size_t n = size * count;
        // A limit of 0 means no limit. With a limit of 10 and 8 bytes stored, a chunk of 3 makes
        // 11 and is rejected whole. The flag lets describe() tell this abort from other write
        // errors.
        if (t->limit && t->body.size() + n > t->limit) {
            t->too_large = true;
            return 0;  // makes libcurl abort the transfer
        }
        t->body.insert(t->body.end(), data, data + n);
        return n;
    }
};

// A request answered without libcurl: a file read, or a refusal decided in get().
struct DiskRead {
    std::shared_ptr<WebRequest> request;
    fs::path file;
    // When not empty, the job is a refusal and the file is never touched.
    std::string error;
};

struct WebFetch::Impl {
    fs::path assets;
    FetchOptions options;
    // Null when libcurl could not be set up; start() then fails for web URLs while disk jobs still
    // work.
    CURLM* multi = nullptr;
    std::vector<std::unique_ptr<Transfer>> transfers;
    std::vector<DiskRead> disk;

    static void finish(WebRequest& r, std::string error, long status = 0) {
        r.error_ = std::move(error);
        r.status_ = status;
        r.done_ = true;
    }

    static void set_body(WebRequest& r, std::vector<uint8_t> body) {
        // The text copy must come first, because the move on the next line empties body.
        r.text_.assign(body.begin(), body.end());
        r.bytes_ = std::move(body);
    }

    static bool abandoned(const std::shared_ptr<WebRequest>& r) {
        // A count of one means the queue holds the last reference and the caller has let go. An
        // extra shared_ptr copy kept inside this class would break this test.
        return r->cancel_requested_ || r.use_count() == 1;
    }

    void refuse(const std::shared_ptr<WebRequest>& r, std::string error) {
        disk.push_back({r, {}, std::move(error)});
    }

    // Returns false with nothing queued and the handle released, so get() can queue a refusal for
    // the same request.
    bool start(const std::shared_ptr<WebRequest>& r) {
        if (!multi) return false;
        auto t = std::make_unique<Transfer>();
        t->request = r;
        t->limit = options.max_body_bytes;
        t->easy = curl_easy_init();
        if (!t->easy) return false;
        CURL* e = t->easy;
        const FetchOptions& o = options;
        bool ok = true;
        // After the first option that fails, the rest are skipped and ok stays false.
        // curl_easy_setopt is variadic and converts nothing, so numbers must be passed with the
        // exact type libcurl expects, hence the L suffixes.
        auto set = [&](CURLoption option, auto value) {
            ok = ok && curl_easy_setopt(e, option, value) == CURLE_OK;
        };
        set(CURLOPT_URL, r->url_.c_str());
        set(CURLOPT_PRIVATE, static_cast<void*>(t.get()));
        set(CURLOPT_WRITEFUNCTION, &Transfer::on_write);
        set(CURLOPT_WRITEDATA, static_cast<void*>(t.get()));
        set(CURLOPT_ERRORBUFFER, t->errbuf);
        set(CURLOPT_NOSIGNAL, 1L);
        // Redirects must not lead out of the web, e.g. to a file: URL.
        set(CURLOPT_PROTOCOLS_STR, "http,https");
        set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        set(CURLOPT_FOLLOWLOCATION, o.max_redirects > 0 ? 1L : 0L);
        set(CURLOPT_MAXREDIRS, std::max(0L, o.max_redirects));
        set(CURLOPT_CONNECTTIMEOUT_MS, clamp_long(o.connect_timeout.count()));
        set(CURLOPT_TIMEOUT_MS, clamp_long(o.total_timeout.count()));
        set(CURLOPT_LOW_SPEED_LIMIT, std::max(0L, o.low_speed_bytes_per_second));
        set(CURLOPT_LOW_SPEED_TIME, clamp_long(o.low_speed_time.count()));
        // Lets libcurl give up early when the server announces a length that is too big; on_write
        // covers bodies without one.
        if (o.max_body_bytes)
            set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(o.max_body_bytes));
        set(CURLOPT_SSL_VERIFYPEER, 1L);
        set(CURLOPT_SSL_VERIFYHOST, 2L);
        if (!o.ca_file.empty()) set(CURLOPT_CAINFO, o.ca_file.c_str());
        set(CURLOPT_USERAGENT, o.user_agent.c_str());
        set(CURLOPT_ACCEPT_ENCODING, "");
        // Loopback never goes through a proxy from the environment.
        set(CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
        // Transfer has no destructor that frees the handle, so it is released by hand on this
        // path.
        if (!ok || curl_multi_add_handle(multi, e) != CURLM_OK) {
            curl_easy_cleanup(e);
            return false;
        }
        // Moving the unique_ptr leaves the Transfer where it is, so the pointers given to libcurl
        // above stay valid.
        transfers.push_back(std::move(t));
        return true;
    }

    std::string describe(const Transfer& t, CURLcode rc) const {
        // libcurl may leave the buffer empty, in which case the general text for the code is used.
        const std::string detail = t.errbuf[0] ? t.errbuf : curl_easy_strerror(rc);
        switch (rc) {
            case CURLE_WRITE_ERROR:
                return t.too_large ? too_large_text(t.limit) : detail;
            case CURLE_FILESIZE_EXCEEDED:
                return too_large_text(t.limit);
            case CURLE_OPERATION_TIMEDOUT:
                return "timeout";
            case CURLE_COULDNT_CONNECT: {
                // The system error number separates a host that actively refused from other
                // connection failures, which share one libcurl code.
                long os_errno = 0;
                curl_easy_getinfo(t.easy, CURLINFO_OS_ERRNO, &os_errno);
                return os_errno == ECONNREFUSED ? "connection refused"
                                                : "could not connect: " + detail;
            }
            case CURLE_COULDNT_RESOLVE_HOST:
                return "could not resolve host";
            case CURLE_TOO_MANY_REDIRECTS:
                return "too many redirects";
            case CURLE_UNSUPPORTED_PROTOCOL:
                return "unsupported scheme: " + detail;
            case CURLE_PEER_FAILED_VERIFICATION:
            case CURLE_SSL_CACERT_BADFILE:
            case CURLE_SSL_ISSUER_ERROR:
                return "certificate check failed: " + detail;
            case CURLE_SSL_CONNECT_ERROR:
                return "secure connection failed: " + detail;
            case CURLE_GOT_NOTHING:
                return "empty reply";
            default:
                return detail;
        }
    }

    void complete(Transfer& t, CURLcode rc) {
        // Stays 0 when no response arrived. The handle must still be alive here, so complete() has
        // to run before drop().
        long status = 0;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        WebRequest& r = *t.request;
        if (rc != CURLE_OK) {
            // A body cut short is of no use to anyone.
            finish(r, describe(t, rc), status);
            return;
        }
        // An HTTP error keeps its body: a 404 ends with the server's page, the status 404 and the
        // error "HTTP 404".
        set_body(r, std::move(t.body));
        finish(r, status >= 400 ? "HTTP " + std::to_string(status) : std::string(), status);
    }

    void drop(Transfer& t) {
        // libcurl wants a handle taken out of the multi handle before it is freed. The entry
        // itself stays in the list, and the caller must erase it.
        curl_multi_remove_handle(multi, t.easy);
        curl_easy_cleanup(t.easy);
        t.easy = nullptr;
    }

    void read_from_disk(DiskRead& job) const {
        WebRequest& r = *job.request;
        if (!job.error.empty()) return finish(r, std::move(job.error));
        // Checked again now, right before the read, in case a link changed meanwhile.
        std::error_code ec;
        // Resolves symbolic links and ".." so that the folder check sees the real location; all
        // later steps use this resolved path and not the one requested. A missing file can still
        // pass, because only the existing part has to resolve, and is reported below.
        const fs::path real = fs::weakly_canonical(job.file, ec);
        if (ec || !path_inside(real, assets))
            return finish(r, "file access outside the packaged assets folder");
        const auto st = fs::status(real, ec);
        if (ec || !fs::exists(st)) return finish(r, "file not found");
        if (!fs::is_regular_file(st)) return finish(r, "not a file");
        const auto size = fs::file_size(real, ec);
        if (ec) return finish(r, "could not read file");
        // Checked before the buffer is allocated, so an oversized file costs no memory.
        if (options.max_body_bytes && size > options.max_body_bytes)
            return finish(r, too_large_text(options.max_body_bytes));
        std::ifstream in(real, std::ios::binary);
        std::vector<uint8_t> body(static_cast<std::size_t>(size));
        // The read succeeds only if every byte of the measured size arrives, so a file that shrank
        // in between is reported as unreadable. An empty file gives an empty body.
        if (!in || !in.read(reinterpret_cast<char*>(body.data()),
                            static_cast<std::streamsize>(body.size())))
            return finish(r, "could not read file");
        set_body(r, std::move(body));
        finish(r, {});
    }
};

WebFetch::WebFetch(fs::path assets_dir, FetchOptions options) : impl_(std::make_unique<Impl>()) {
    impl_->assets = std::move(assets_dir);
    impl_->options = std::move(options);
    if (curl_ready()) impl_->multi = curl_multi_init();
}

WebFetch::~WebFetch() {
    // Handles leave the multi handle before it is cleaned up below. Callers may still hold these
    // requests, so each is marked done as "cancelled" and does not stay pending forever.
    for (auto& t : impl_->transfers) {
        impl_->drop(*t);
        Impl::finish(*t->request, "cancelled");
    }
    for (auto& job : impl_->disk) Impl::finish(*job.request, "cancelled");
    if (impl_->multi) curl_multi_cleanup(impl_->multi);
}

std::shared_ptr<WebRequest> WebFetch::get(std::string url) {
    std::shared_ptr<WebRequest> r(new WebRequest(std::move(url)));
    const std::string& u = r->url_;
    const auto scheme = scheme_of(u);
    if (!scheme) {
        // An absolute path is taken literally, without percent decoding, and meets the same folder
        // check as a file URL when it is read.
        if (!u.empty() && u.front() == '/')
            impl_->disk.push_back({r, fs::path(u), {}});
        else
            impl_->refuse(r, "unsupported URL");
    } else if (*scheme == "http" || *scheme == "https") {
        if (!impl_->start(r)) impl_->refuse(r, "could not start the transfer");
    } else if (*scheme == "file") {
        if (auto path = file_url_path(u))
            impl_->disk.push_back({r, std::move(*path), {}});
        else
            impl_->refuse(r, "unsupported file URL");
    } else {
        impl_->refuse(r, "unsupported scheme '" + *scheme + "'");
    }
    return r;
}

void WebFetch::poll() {
    Impl& m = *impl_;
    std::erase_if(m.transfers, [&](const std::unique_ptr<Transfer>& t) {
        // Runs before libcurl advances, so a cancelled request ends as "cancelled" even if its
        // data was about to complete.
        if (!Impl::abandoned(t->request)) return false;
        m.drop(*t);
        Impl::finish(*t->request, "cancelled");
        return true;
    });

    // Everything queued was queued before this call, so it may complete now.
    std::vector<DiskRead> jobs;
    // The swap empties the queue in one step, so these jobs no longer count in pending().
    jobs.swap(m.disk);
    for (auto& job : jobs) {
        if (Impl::abandoned(job.request))
            Impl::finish(*job.request, "cancelled");
        else
            m.read_from_disk(job);
    }

    if (!m.multi || m.transfers.empty()) return;
    int running = 0;
    // Does what can be done without waiting and returns, so a transfer usually needs many poll()
    // calls. Completion is read from the message queue below, not from the running count.
    curl_multi_perform(m.multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(m.multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        // Handle and result are copied out first, because the message is no longer valid once
        // drop() removes the handle.
        CURL* easy = msg->easy_handle;
        const CURLcode rc = msg->data.result;
        auto it = std::find_if(m.transfers.begin(), m.transfers.end(),
                               [&](const auto& t) { return t->easy == easy; });
        if (it == m.transfers.end()) continue;
        m.complete(**it, rc);
        m.drop(**it);
        m.transfers.erase(it);
    }
}

// Requests count until poll() takes them off their list, so cancelled ones and refusals are
// included until then.
std::size_t WebFetch::pending() const {
    return impl_->transfers.size() + impl_->disk.size();
}

const FetchOptions& WebFetch::options() const {
    return impl_->options;
}

}  // namespace device
