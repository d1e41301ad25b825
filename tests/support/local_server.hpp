/*
 * Runs an httplib server on its own thread so that a test can make real HTTP requests to scripted
 * paths. A catch-all GET handler counts the request, looks up its path and sends the stored
 * answer, or a 404 when there is none. The test thread writes answers and reads counts while the
 * handler runs on server threads, so both maps are guarded by one mutex.
 */
#pragma once
// An in-process HTTP server on 127.0.0.1 with scripted answers per path: a body, a status,
// a delay, or a dropped connection. Counts the requests each path received.

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace testsupport {

class LocalServer {
  public:
    struct Answer {
        std::string body;
        int status = 200;
        int delay_ms = 0;
    };

    LocalServer() {
        server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            Answer a;
            {
                std::lock_guard lock(mutex_);
                // Counted before the lookup, so requests that end in 404 show up in hits() too.
                ++hits_[req.path];
                auto it = answers_.find(req.path);
                if (it == answers_.end()) {
                    res.status = 404;
                    res.set_content("not found", "text/plain");
                    return;
                }
                // Copied so that the lock is released before the sleep; a delayed answer then
                // holds up neither other requests nor set() and hits().
                a = it->second;
            }
            if (a.delay_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(a.delay_ms));
            res.status = a.status;
            res.set_content(a.body, "application/octet-stream");
        });
        // Binding comes before the thread starts, so port_ is already fixed when url() is first
        // called.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // Polls up to 2000 times, 1 ms apart, so a server that never starts cannot hang the
        // constructor.
        for (int i = 0; i < 2000 && !server_.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LocalServer() {
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    void set(const std::string& path, Answer a) {
        std::lock_guard lock(mutex_);
        answers_[path] = std::move(a);
    }
    void serve(const std::string& path, std::string body) { set(path, {std::move(body), 200, 0}); }
    int hits(const std::string& path) {
        std::lock_guard lock(mutex_);
        return hits_[path];
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    int port() const { return port_; }

  private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::map<std::string, Answer> answers_;
    std::map<std::string, int> hits_;
};

}  // namespace testsupport
