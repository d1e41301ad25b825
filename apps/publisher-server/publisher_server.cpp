#include "apps/publisher-server/publisher_server.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <iostream>
#include <iterator>
#include <list>
#include <map>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

namespace publisher {
namespace fs = std::filesystem;

namespace {

constexpr const char* kHost = "127.0.0.1";
// Connections the kernel holds until the server accepts them.
constexpr int kListenBacklog = 1024;
// A worker without a connection for this long ends, so a burst of clients leaves no threads.
constexpr auto kIdleWorkerEnd = std::chrono::seconds(10);
// Paths longer than this are answered but not counted: a counter must not store what any
// client cares to send.
constexpr std::size_t kMaxCountedPathLength = 512;

// httplib gives each connection to one task for as long as it stays open, and a fixed pool
// lets a few clients that send nothing (or a byte now and then) hold every worker while the
// others queue. Here a connection gets a thread of its own when none is free, so an idle
// client holds one sleeping thread and no one waits behind it.
class GrowingPool : public httplib::TaskQueue {
  public:
    explicit GrowingPool(std::size_t max) : max_(max) {}
    ~GrowingPool() override { shutdown(); }

    void enqueue(std::function<void()> fn) override {
        std::lock_guard<std::mutex> lock(mutex_);
        reap();
        jobs_.push_back(std::move(fn));
        if (jobs_.size() > idle_ && threads_.size() < max_) {
            try {
                std::thread t([this] { work(); });
                threads_.emplace(t.get_id(), std::move(t));
            } catch (const std::system_error&) {
                // Out of threads: the job waits for one that is running.
            }
        }
        wake_.notify_one();
    }

    void shutdown() override {
        std::map<std::thread::id, std::thread> threads;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
            threads.swap(threads_);
        }
        wake_.notify_all();
        for (auto& [id, t] : threads) t.join();
    }

  private:
    void work() {
        std::unique_lock<std::mutex> lock(mutex_);
        while (true) {
            ++idle_;
            const bool woken = wake_.wait_for(lock, kIdleWorkerEnd,
                                              [this] { return !jobs_.empty() || stopping_; });
            --idle_;
            if (jobs_.empty()) {
                if (!woken && !stopping_) finished_.push_back(std::this_thread::get_id());
                if (!woken || stopping_) return;
                continue;
            }
            std::function<void()> fn = std::move(jobs_.front());
            jobs_.pop_front();
            lock.unlock();
            fn();
            lock.lock();
        }
    }

    // Joins the workers that ended for want of work; called with the mutex held.
    void reap() {
        for (const std::thread::id id : finished_) {
            auto it = threads_.find(id);
            if (it == threads_.end()) continue;
            it->second.join();
            threads_.erase(it);
        }
        finished_.clear();
    }

    const std::size_t max_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    std::map<std::thread::id, std::thread> threads_;
    std::vector<std::thread::id> finished_;
    std::size_t idle_ = 0;
    bool stopping_ = false;
};

// Requests per path for the most recently requested paths: every distinct path a client
// invents (a scan of 404s) would otherwise stay in memory for good.
class HitCounter {
  public:
    explicit HitCounter(std::size_t capacity) : capacity_(capacity) {}

    void count(const std::string& path) {
        if (path.size() > kMaxCountedPathLength || capacity_ == 0) return;
        auto it = index_.find(path);
        if (it != index_.end()) {
            ++it->second->second;
            order_.splice(order_.begin(), order_, it->second);
            return;
        }
        if (index_.size() >= capacity_) {
            index_.erase(order_.back().first);
            order_.pop_back();
        }
        order_.emplace_front(path, 1);
        index_.emplace(path, order_.begin());
    }

    std::size_t of(const std::string& path) const {
        auto it = index_.find(path);
        return it == index_.end() ? 0 : it->second->second;
    }

  private:
    using Entry = std::pair<std::string, std::size_t>;
    std::size_t capacity_;
    std::list<Entry> order_;  // most recent first
    std::unordered_map<std::string, std::list<Entry>::iterator> index_;
};

std::string content_type(const fs::path& file) {
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == ".png") return "image/png";
    if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
    if (ext == ".txt" || ext == ".xml") return "text/plain";
    if (ext == ".json") return "application/json";
    return "application/octet-stream";
}

base::Result<void> check_status(int status, const std::string& what) {
    if (status < 200 || status > 599)
        return base::error(what + ": status " + std::to_string(status) + " is outside 200..599");
    return {};
}

base::Result<void> check_rule(const PathRule& rule) {
    const std::string what = "rule for \"" + rule.path + "\"";
    if (rule.path.empty() || rule.path.front() != '/')
        return base::error(what + ": path must start with '/'");
    if (rule.status)
        if (auto status = check_status(*rule.status, what); !status) return status;
    if (rule.delay && rule.delay->count() < 0) return base::error(what + ": negative delay");
    if (rule.drop && rule.status) return base::error(what + ": drop and status exclude each other");
    return {};
}

bool inside(const fs::path& root, const fs::path& candidate) {
    auto [r, c] = std::mismatch(root.begin(), root.end(), candidate.begin(), candidate.end());
    return r == root.end();
}

// The address of one end of a socket as "ip", port; false when fd is no IPv4 TCP socket.
bool endpoint(int fd, bool peer, std::string& ip, int& port) {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    auto* sa = reinterpret_cast<sockaddr*>(&addr);
    if ((peer ? ::getpeername(fd, sa, &len) : ::getsockname(fd, sa, &len)) != 0) return false;
    if (addr.ss_family != AF_INET) return false;
    const auto* in = reinterpret_cast<const sockaddr_in*>(&addr);
    char text[INET_ADDRSTRLEN] = {};
    if (::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text) == nullptr) return false;
    ip = text;
    port = ntohs(in->sin_port);
    return true;
}

// httplib hands handlers no socket, so the connection is found by its two addresses. It cannot
// close while its own handler runs, which keeps the match stable. After the shutdown the fd
// number is pointed at /dev/null: httplib's answer then fails with ENOTSOCK instead of raising
// SIGPIPE, and its own close releases the placeholder.
bool hang_up(const httplib::Request& req) {
    std::error_code ec;
    for (fs::directory_iterator it("/proc/self/fd", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit)) continue;
        const int fd = std::atoi(name.c_str());
        std::string ip;
        int port = 0;
        if (!endpoint(fd, false, ip, port) || port != req.local_port || ip != req.local_addr) {
            continue;
        }
        if (!endpoint(fd, true, ip, port) || port != req.remote_port || ip != req.remote_addr) {
            continue;
        }
        ::shutdown(fd, SHUT_RDWR);
        const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
        if (null >= 0) {
            ::dup2(null, fd);
            ::close(null);
        }
        return true;
    }
    return false;
}

const char* reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 400:
            return "Bad Request";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 408:
            return "Request Timeout";
        case 429:
            return "Too Many Requests";
        case 500:
            return "Internal Server Error";
        case 502:
            return "Bad Gateway";
        case 503:
            return "Service Unavailable";
        case 504:
            return "Gateway Timeout";
        default:
            return "";
    }
}

void short_answer(httplib::Response& res, int status) {
    res.status = status;
    const std::string text = reason(status);
    res.set_content(std::to_string(status) + (text.empty() ? "" : " " + text) + "\n", "text/plain");
}

using SteadyClock = std::chrono::steady_clock;

// Whether a whole request head waits unread on the connection: it was accepted while every
// worker was busy, and its client has done its part.
bool request_waiting(int fd) {
    char peek[8192];
    const ssize_t n = ::recv(fd, peek, sizeof peek, MSG_PEEK | MSG_DONTWAIT);
    return n > 0 && std::string_view(peek, static_cast<std::size_t>(n)).find("\r\n\r\n") !=
                        std::string_view::npos;
}

// Whether fd is a connection accepted by the server listening on ip:port, and if so the port
// its client sends from and the socket's inode (fd numbers are reused, inodes are not).
bool accepted_connection(int fd, const std::string& ip, int port, int& client_port, ino_t& inode) {
    std::string local_ip;
    int local_port = 0;
    if (!endpoint(fd, false, local_ip, local_port) || local_port != port || local_ip != ip)
        return false;
    int listening = 0;
    socklen_t len = sizeof listening;
    if (::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &len) != 0 || listening)
        return false;
    std::string peer_ip;
    if (!endpoint(fd, true, peer_ip, client_port)) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    inode = st.st_ino;
    return true;
}

}  // namespace

struct PublisherServer::Impl {
    fs::path root;
    ServerOptions options;

    // Per client port: answers being written, and when the last one ended.
    std::mutex connection_mutex;
    std::map<int, int> answering;
    std::map<int, SteadyClock::time_point> answered_at;
    std::thread watchdog;

    // Hangs up connections that have not delivered a whole request within the deadline.
    // httplib reads with a timeout per read only, and gives the server neither its sockets nor
    // a hook per connection, so connections are found among the process's descriptors, as
    // hang_up() does. A connection still waiting for a worker counts as well, unless its whole
    // request head is already there.
    void watch() {
        // Per connection: when it was first seen, and when a whole request head was last seen
        // waiting on it (a worker may take it between two looks).
        std::map<ino_t, SteadyClock::time_point> first_seen, head_seen;
        std::unique_lock<std::mutex> lock(wake_mutex);
        while (!wake.wait_for(lock, std::chrono::milliseconds(100), [this] { return stopping; })) {
            lock.unlock();
            const auto now = SteadyClock::now();
            std::map<ino_t, SteadyClock::time_point> seen, heads;
            std::error_code ec;
            for (fs::directory_iterator it("/proc/self/fd", ec), end; !ec && it != end;
                 it.increment(ec)) {
                const std::string name = it->path().filename().string();
                if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit)) continue;
                const int fd = std::atoi(name.c_str());
                int client_port = 0;
                ino_t inode = 0;
                if (!accepted_connection(fd, kHost, port, client_port, inode)) continue;
                auto known = first_seen.find(inode);
                auto since = known == first_seen.end() ? now : known->second;
                seen.emplace(inode, since);
                auto head = head_seen.find(inode);
                auto head_at = head == head_seen.end() ? SteadyClock::time_point{} : head->second;
                if (request_waiting(fd)) head_at = now;
                if (head_at != SteadyClock::time_point{}) heads.emplace(inode, head_at);
                {
                    std::lock_guard<std::mutex> connections(connection_mutex);
                    if (answering.count(client_port)) continue;
                    auto answered = answered_at.find(client_port);
                    if (answered != answered_at.end() && answered->second > since)
                        since = answered->second;
                }
                if (now - since <= options.request_deadline) continue;
                if (head_at >= since) continue;  // the client was on time; the server is late
                ::shutdown(fd, SHUT_RDWR);       // httplib's read ends and it closes the socket
                log("connection from port " + std::to_string(client_port) +
                    " hung up: no whole request within " +
                    std::to_string(options.request_deadline.count()) + " ms");
            }
            first_seen.swap(seen);
            head_seen.swap(heads);
            {
                // Ports of connections that are gone are of no more use.
                std::lock_guard<std::mutex> connections(connection_mutex);
                for (auto it = answered_at.begin(); it != answered_at.end();)
                    it = now - it->second > 2 * options.request_deadline ? answered_at.erase(it)
                                                                         : std::next(it);
            }
            lock.lock();
        }
    }

    // Marks a client's connection as being answered for the span of a scope.
    struct Answering {
        Impl& impl;
        int client_port;
        Answering(Impl& i, int p) : impl(i), client_port(p) {
            std::lock_guard<std::mutex> lock(impl.connection_mutex);
            ++impl.answering[client_port];
        }
        ~Answering() {
            std::lock_guard<std::mutex> lock(impl.connection_mutex);
            if (--impl.answering[client_port] == 0) impl.answering.erase(client_port);
            impl.answered_at[client_port] = SteadyClock::now();
        }
        Answering(const Answering&) = delete;
        Answering& operator=(const Answering&) = delete;
    };

    mutable std::mutex mutex;  // rules, hits
    std::vector<PathRule> rules;
    std::unique_ptr<HitCounter> hits;

    std::mutex wake_mutex;
    std::condition_variable wake;
    bool stopping = false;

    std::mutex log_mutex;

    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    std::atomic<bool> listen_ended{false};
    int port = 0;

    void log(const std::string& line) {
        if (options.log) {
            options.log(line);
            return;
        }
        std::lock_guard<std::mutex> lock(log_mutex);
        std::cerr << line << std::endl;
    }

    // Returns false when the server began stopping during the wait.
    bool pause(std::chrono::milliseconds delay) {
        if (delay.count() <= 0) return true;
        std::unique_lock<std::mutex> lock(wake_mutex);
        return !wake.wait_for(lock, delay, [this] { return stopping; });
    }

    void answer(const httplib::Request& req, httplib::Response& res) {
        const Answering answering_now(*this, req.remote_port);
        std::optional<PathRule> rule;
        {
            std::lock_guard<std::mutex> lock(mutex);
            hits->count(req.path);
            for (const PathRule& r : rules) {
                if (r.matches(req.path)) {
                    rule = r;
                    break;
                }
            }
        }
        const auto delay = rule && rule->delay ? *rule->delay : options.delay;
        bool drop = options.drop;
        std::optional<int> status = options.status;
        if (rule && (rule->drop || rule->status)) {
            drop = rule->drop;
            status = rule->status;
        }

        std::string line = req.method + " " + req.path + " ";
        const std::string after =
            delay.count() > 0 ? " (after " + std::to_string(delay.count()) + " ms)" : "";
        if (!pause(delay)) {
            short_answer(res, 503);
            log(line + "503 (stopping)");
            return;
        }
        if (drop) {
            if (hang_up(req)) {
                log(line + "dropped" + after);
                return;
            }
            short_answer(res, 500);
            log(line + "500 (could not drop the connection)" + after);
            return;
        }
        if (status) {
            short_answer(res, *status);
        } else {
            serve_file(req, res);
        }
        log(line + std::to_string(res.status) + after);
    }

    void serve_file(const httplib::Request& req, httplib::Response& res) {
        if (req.method != "GET" && req.method != "HEAD") {
            short_answer(res, 405);
            res.set_header("Allow", "GET, HEAD");
            return;
        }
        const std::string& path = req.path;
        if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos) {
            short_answer(res, 400);
            return;
        }
        // Refused by segment before any resolution, so "/a/../b" never names a file even when
        // it would land inside the root.
        for (std::size_t begin = 1; begin <= path.size();) {
            const std::size_t end = std::min(path.find('/', begin), path.size());
            if (std::string_view(path).substr(begin, end - begin) == "..") {
                short_answer(res, 403);
                return;
            }
            begin = end + 1;
        }
        std::error_code ec;
        const fs::path candidate = fs::weakly_canonical(root / path.substr(1), ec);
        if (ec) {
            short_answer(res, 404);
            return;
        }
        if (!inside(root, candidate)) {
            short_answer(res, 403);
            return;
        }
        if (!fs::is_regular_file(candidate, ec)) {
            short_answer(res, 404);
            return;
        }
        std::ifstream in(candidate, std::ios::binary);
        if (!in) {
            short_answer(res, 403);
            return;
        }
        std::string body{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (in.bad()) {
            short_answer(res, 500);
            return;
        }
        res.status = 200;
        res.set_content(std::move(body), content_type(candidate).c_str());
    }
};

PublisherServer::PublisherServer() : impl_(std::make_unique<Impl>()) {}

PublisherServer::~PublisherServer() {
    stop();
}

base::Result<int> PublisherServer::start(const fs::path& root, ServerOptions options) {
    if (impl_->server) return base::error("the publisher server already runs");
    std::error_code ec;
    const fs::path canonical = fs::canonical(root, ec);
    if (ec || !fs::is_directory(canonical)) return base::error(root.string() + ": not a folder");
    if (options.port < 0 || options.port > 65535)
        return base::error("port " + std::to_string(options.port) + " is outside 0..65535");
    if (options.delay.count() < 0) return base::error("negative delay");
    if (options.request_deadline.count() < 0) return base::error("negative request deadline");
    if (options.status)
        if (auto status = check_status(*options.status, "server"); !status)
            return base::error(status.error());
    if (options.drop && options.status) return base::error("drop and status exclude each other");
    for (const PathRule& rule : options.rules)
        if (auto checked = check_rule(rule); !checked) return base::error(checked.error());

    struct sigaction previous {};
    if (::sigaction(SIGPIPE, nullptr, &previous) == 0 && previous.sa_handler == SIG_DFL) {
        ::signal(SIGPIPE, SIG_IGN);
    }

    auto fresh = std::make_unique<Impl>();
    fresh->root = canonical;
    fresh->rules = std::move(options.rules);
    fresh->options = std::move(options);
    fresh->server = std::make_unique<httplib::Server>();
    Impl* impl = fresh.get();
    httplib::Server& server = *impl->server;
    impl->hits = std::make_unique<HitCounter>(impl->options.counted_paths);
    const std::size_t workers = std::max<std::size_t>(impl->options.max_workers, 1);
    server.new_task_queue = [workers] { return new GrowingPool(workers); };
    // httplib's default adds SO_REUSEPORT, with which a second server on a taken port would
    // silently share it instead of failing.
    int listening = -1;
    server.set_socket_options([&listening](int sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        listening = sock;
    });
    server.set_keep_alive_timeout(2);
    server.set_read_timeout(5);
    server.set_write_timeout(5);
    server.set_pre_routing_handler([impl](const httplib::Request& req, httplib::Response& res) {
        impl->answer(req, res);
        return httplib::Server::HandlerResponse::Handled;
    });

    const int wanted = impl->options.port;
    if (wanted == 0) {
        impl->port = server.bind_to_any_port(kHost);
    } else {
        impl->port = server.bind_to_port(kHost, wanted) ? wanted : -1;
    }
    if (impl->port <= 0)
        return base::error(std::string("cannot listen on ") + kHost + ":" + std::to_string(wanted));
    // httplib listens with a backlog of 5: a burst of clients beyond it has its connections
    // dropped and retried by the kernel a second and more later. Listening again on the same
    // socket only widens the queue.
    if (listening >= 0) ::listen(listening, kListenBacklog);
    impl->thread = std::thread([impl] {
        impl->server->listen_after_bind();
        impl->listen_ended = true;
    });
    if (impl->options.request_deadline.count() > 0)
        impl->watchdog = std::thread([impl] { impl->watch(); });
    impl_ = std::move(fresh);
    // Returning earlier would let a quick stop() arrive before httplib can act on it.
    while (!impl->server->is_running() && !impl->listen_ended) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (impl->listen_ended) {
        stop();
        return base::error("the publisher server ended as it started");
    }
    return impl->port;
}

void PublisherServer::stop() {
    Impl& impl = *impl_;
    if (!impl.server) return;
    {
        std::lock_guard<std::mutex> lock(impl.wake_mutex);
        impl.stopping = true;
    }
    impl.wake.notify_all();
    // httplib's stop() only acts once its accept loop runs, and must not be repeated.
    bool asked = false;
    while (!impl.listen_ended) {
        if (!asked && impl.server->is_running()) {
            impl.server->stop();
            asked = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    impl.thread.join();
    if (impl.watchdog.joinable()) impl.watchdog.join();
    impl.server.reset();
    impl.port = 0;
}

bool PublisherServer::running() const {
    return impl_->server != nullptr;
}

int PublisherServer::port() const {
    return impl_->port;
}

std::string PublisherServer::url() const {
    return std::string("http://") + kHost + ":" + std::to_string(impl_->port);
}

base::Result<void> PublisherServer::set_rules(std::vector<PathRule> rules) {
    for (const PathRule& rule : rules)
        if (auto checked = check_rule(rule); !checked) return checked;
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->rules = std::move(rules);
    return {};
}

std::size_t PublisherServer::hits(const std::string& path) const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->hits ? impl_->hits->of(path) : 0;
}

}  // namespace publisher
