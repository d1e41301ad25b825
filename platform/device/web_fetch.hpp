#pragma once
// Web requests driven by the frame loop. get() only queues; the transfers advance, and their
// results become visible, in poll(), which never blocks. A file:// URL or an absolute path is
// read from disk, but only inside the packaged assets folder.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace device {

struct FetchOptions {
    std::chrono::milliseconds connect_timeout{10'000};
    std::chrono::milliseconds total_timeout{30'000};
    // Abort when fewer than low_speed_bytes_per_second arrive for low_speed_time.
    long low_speed_bytes_per_second = 1;
    std::chrono::seconds low_speed_time{10};
    // Largest body accepted, counted while it arrives; 0 means no limit.
    std::size_t max_body_bytes = 8 * 1024 * 1024;
    long max_redirects = 3;
    // Extra certificate authority bundle for https (PEM); empty means the system's store.
    std::string ca_file;
    std::string user_agent = "adgame/1.0";
};

class WebRequest {
  public:
    const std::string& url() const { return url_; }
    bool done() const { return done_; }
    bool ok() const { return done_ && error_.empty(); }
    // Empty when ok; otherwise e.g. "HTTP 404", "timeout", "connection refused".
    const std::string& error() const { return error_; }
    // The HTTP status, 0 when none was received (and for files read from disk).
    long status() const { return status_; }
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    const std::string& text() const { return text_; }

    // Stops the transfer at the next poll(); the request then ends with error "cancelled".
    // A request nobody holds any more is cancelled the same way.
    void cancel() { cancel_requested_ = true; }

  private:
    friend class WebFetch;
    explicit WebRequest(std::string url) : url_(std::move(url)) {}

    std::string url_;
    bool done_ = false;
    bool cancel_requested_ = false;
    std::string error_;
    long status_ = 0;
    std::vector<uint8_t> bytes_;
    std::string text_;
};

class WebFetch {
  public:
    explicit WebFetch(std::filesystem::path assets_dir, FetchOptions options = {});
    // Aborts every pending transfer; requests still held elsewhere end as "cancelled".
    ~WebFetch();
    WebFetch(const WebFetch&) = delete;
    WebFetch& operator=(const WebFetch&) = delete;

    std::shared_ptr<WebRequest> get(std::string url);
    void poll();

    std::size_t pending() const;
    const FetchOptions& options() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace device
