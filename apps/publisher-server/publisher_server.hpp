#pragma once
// A static file server on 127.0.0.1 standing in for the publisher's web server: it serves one
// folder and can be told to answer late, answer with an error, or hang up, for every request
// or for chosen paths, so the loading chain can be exercised against each way a real server
// lets it down.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/base/result.hpp"

namespace publisher {

// What to do differently for the requests whose path matches. Fields left empty fall back to
// the server-wide options.
struct PathRule {
    // The decoded request path without its query, e.g. "/icons/a.png"; a trailing '*' makes it
    // a prefix ("/icons/*").
    std::string path;
    std::optional<std::chrono::milliseconds> delay;
    // Answer with this status and a short text body instead of the file.
    std::optional<int> status;
    // Close the connection without answering.
    bool drop = false;

    bool matches(const std::string& request_path) const;
};

// JSON: [{"path": "/game.txt", "delay_ms": 500}, {"path": "/b", "drop": true}, ...].
// Unknown keys, a rule that changes nothing, and "status" together with "drop" are errors,
// since each is more likely a typo than an intent.
base::Result<std::vector<PathRule>> parse_rules(const std::string& json);
base::Result<std::vector<PathRule>> load_rules(const std::filesystem::path& file);

struct ServerOptions {
    // 0 takes any free port; start() returns the one it got.
    int port = 0;
    std::chrono::milliseconds delay{0};
    std::optional<int> status;
    bool drop = false;
    // The first matching rule applies.
    std::vector<PathRule> rules;
    // hits() remembers this many distinct paths, the most recently requested ones.
    std::size_t counted_paths = 4096;
    // A connection gets this long to deliver a whole request (from its opening, or from the
    // end of its previous answer) before it is hung up: a client sending a byte now and then
    // would otherwise hold a worker for as long as it likes. Time spent answering (a delay
    // rule) does not count.
    std::chrono::milliseconds request_deadline{5000};
    // Connections served at once, each by a thread of its own; more wait for a free one.
    std::size_t max_workers = 2048;
    // Receives one line per request ("GET /icons/a.png 200"); empty writes them to stderr.
    std::function<void(const std::string&)> log;
};

class PublisherServer {
  public:
    PublisherServer();
    // Stops the server if it still runs.
    ~PublisherServer();
    PublisherServer(const PublisherServer&) = delete;
    PublisherServer& operator=(const PublisherServer&) = delete;

    // Listens on 127.0.0.1 and serves `root` from a background thread; returns the port once
    // connections are accepted, or an error when the root is not a folder, the port is taken,
    // the options are invalid, or the server already runs.
    // Ignores SIGPIPE for the whole process if it was left at its default, since a client
    // that hangs up mid-answer must not end the process.
    base::Result<int> start(const std::filesystem::path& root, ServerOptions options = {});
    // Wakes delayed answers, finishes those in flight and joins the threads. Safe to repeat.
    void stop();

    bool running() const;
    int port() const;
    // "http://127.0.0.1:PORT"
    std::string url() const;

    // Replaces the rules while running, e.g. to let a path fail once and then recover; an
    // invalid rule leaves the old ones in place.
    base::Result<void> set_rules(std::vector<PathRule> rules);
    // Requests seen for this exact path (whatever they were answered with), while it is among
    // the options' counted_paths most recently requested ones.
    std::size_t hits(const std::string& path) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace publisher
