/*
 * Runs WebFetch against a local HTTP server, a port that refuses connections and a scratch assets
 * folder, and checks the error, status and body of finished requests. get() hands back a request
 * at once and its result shows up in a later poll(), so the tests poll in a loop, mostly through
 * pump(). The server runs on a thread of its own; its handlers share a mutex-guarded release flag
 * and three atomics with the test. Tear-down sets that flag before stopping the server, so that
 * waiting handlers can finish.
 */
#include "platform/device/web_fetch.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

#include "test_support.hpp"

namespace device {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Requests = std::vector<std::shared_ptr<WebRequest>>;

// Polls like a frame loop until every request is done or the deadline passes.
bool pump(WebFetch& fetch, const Requests& requests, std::chrono::milliseconds limit = 3000ms) {
    // The condition runs before the deadline is looked at, so poll() is called at least once, even
    // with a limit of zero.
    return test::wait_until(
        [&] {
            fetch.poll();
            return std::all_of(requests.begin(), requests.end(),
                               [](const auto& r) { return r->done(); });
        },
        limit);
}

std::vector<uint8_t> every_byte_value() {
    std::vector<uint8_t> v(1024);
    // 7 and 256 share no factor, so i * 7 cut to a byte takes each of the 256 values once per 256
    // steps, four times in 1024. For example, i = 37 gives 259, stored as 3. NUL and line-break
    // bytes are therefore included.
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<uint8_t>(i * 7);
    return v;
}

// A port on 127.0.0.1 that is bound but never listens: connecting to it is refused, and no
// other process can start listening there while the test runs.
class RefusingPort {
  public:
    RefusingPort() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        // The zeroed address leaves the port at 0, which asks the system to pick a free one;
        // getsockname() below reads back which it was.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
    }
    // The socket stays open until here, because closing it would free the port for others.
    ~RefusingPort() { ::close(fd_); }
    int port() const { return port_; }

  private:
    int fd_;
    int port_ = 0;
};

class WebFetchTest : public ::testing::Test {
  protected:
    // 1,073,741,824 bytes, far above the body limits in these tests, so a transfer has to be cut
    // off rather than run to its end.
    static constexpr std::size_t kEndless = std::size_t{1} << 30;

    void SetUp() override {
        server_.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello world", "text/plain");
        });
        server_.Get("/bytes", [](const httplib::Request&, httplib::Response& res) {
            const auto v = every_byte_value();
            res.set_content(std::string(v.begin(), v.end()), "application/octet-stream");
        });
        server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("no such page", "text/plain");
        });
        server_.Get("/broken",
                    [](const httplib::Request&, httplib::Response& res) { res.status = 503; });
        server_.Get("/hop", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/hello");
        });
        server_.Get("/loop", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/loop");
        });
        server_.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
            // A redirect from the network must not be able to reach a local file.
            res.set_redirect("file:///etc/hostname");
        });
        server_.Get("/declared-big", [](const httplib::Request&, httplib::Response& res) {
            // set_content() sends the length ahead of the 1,048,576 bytes, so this body can be
            // refused before it arrives.
            res.set_content(std::string(1 << 20, 'd'), "application/octet-stream");
        });
        server_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            // Counted before the wait, so a test can tell that the request is in flight while its
            // answer is held back.
            ++slow_started_;
            std::unique_lock lock(mutex_);
            // The predicate covers spurious wake-ups and a release that came before the wait; the
            // 5 seconds keep a handler from hanging for good.
            released_cv_.wait_for(lock, 5s, [this] { return released_; });
            res.set_content("late", "text/plain");
        });
        server_.Get("/endless", [this](const httplib::Request&, httplib::Response& res) {
            // A chunked answer announces no length, so the client can notice the excess only by
            // counting what arrives.
            res.set_chunked_content_provider("application/octet-stream",
                                             [this](std::size_t offset, httplib::DataSink& sink) {
                                                 if (offset >= kEndless) {
                                                     sink.done();
                                                     return true;
                                                 }
                                                 // Four chunks of 16,384 bytes make exactly 65,536,
                                                 // so under a limit of that size the fifth is the one
                                                 // too many.
                                                 static const std::string chunk(16 * 1024, 'e');
                                                 // A write fails once the client has closed the
                                                 // connection; the flag tells the test that the
                                                 // server noticed.
                                                 if (!sink.write(chunk.data(), chunk.size())) {
                                                     endless_stopped_ = true;
                                                     return false;
                                                 }
                                                 endless_sent_ += chunk.size();
                                                 return true;
                                             });
        });
        // Binding comes before the thread starts, so the port is known here and url() can use it.
        port_ = server_.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port_, 0);
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // Both the requests and a later stop() rely on a server that is already running.
        ASSERT_TRUE(test::wait_until([this] { return server_.is_running(); }));

        fs::create_directories(root_ / "assets/sub");
        std::ofstream(root_ / "assets/sub/level.json") << R"({"n":1})";
    }

    void TearDown() override {
        {
            // Changing the flag under the mutex closes the gap between a handler's check and its
            // sleep, in which a notification would be lost.
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        released_cv_.notify_all();
        server_.stop();
        // If set-up stopped before starting the thread, there is nothing to join.
        if (thread_.joinable()) thread_.join();
    }

    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

    test::TempDir root_;
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::condition_variable released_cv_;
    // Guarded by mutex_; the counters below are atomic instead, since handlers change them while
    // the test reads them without a lock.
    bool released_ = false;
    std::atomic<int> slow_started_{0};
    std::atomic<std::size_t> endless_sent_{0};
    std::atomic<bool> endless_stopped_{false};
};

TEST_F(WebFetchTest, OutcomesOfConcurrentRequests) {
    RefusingPort refusing;
    FetchOptions options;
    options.max_body_bytes = 64 * 1024;
    // /hop needs one redirect and passes, while /loop keeps pointing at itself and uses up the
    // three. It then reports the 302 of the last answer and no body.
    options.max_redirects = 3;
    WebFetch fetch(root_ / "assets", options);

    struct Case {
        std::string url;
        std::string error;  // empty: ok; "text*": an error starting with text
        long status;
        std::string body;
    };
    const Case cases[] = {
        {url("/hello"), "", 200, "hello world"},
        {url("/hop"), "", 200, "hello world"},
        {url("/missing"), "HTTP 404", 404, "no such page"},
        {url("/broken"), "HTTP 503", 503, ""},
        {url("/loop"), "too many redirects", 302, ""},
        {url("/to-file"), "unsupported scheme*", 302, ""},
        {url("/endless"), "body larger than 65536 bytes", 200, ""},
        {url("/declared-big"), "body larger than 65536 bytes", 200, ""},
        {"http://127.0.0.1:" + std::to_string(refusing.port()) + "/", "connection refused", 0, ""},
    };
    Requests requests;
    // Started together and finished by one pump(), so a slow or failing request must not disturb
    // its neighbours.
    for (const auto& c : cases) requests.push_back(fetch.get(c.url));
    ASSERT_TRUE(pump(fetch, requests, 5000ms));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        const auto& r = *requests[i];
        SCOPED_TRACE(c.url);
        EXPECT_EQ(r.ok(), c.error.empty());
        // The star is cut off before the comparison, so "unsupported scheme*" accepts whatever
        // follows those words.
        if (c.error.ends_with('*'))
            EXPECT_TRUE(r.error().starts_with(c.error.substr(0, c.error.size() - 1))) << r.error();
        else
            EXPECT_EQ(r.error(), c.error);
        EXPECT_EQ(r.status(), c.status);
        // An HTTP error keeps its page, as with 404, but a body over the limit is dropped whole,
        // although its status stays 200.
        EXPECT_EQ(r.text(), c.body);
        EXPECT_EQ(r.bytes(), std::vector<uint8_t>(c.body.begin(), c.body.end()));
    }
    EXPECT_EQ(fetch.pending(), 0u);
}

TEST_F(WebFetchTest, SilentServerRunsIntoTheTotalTimeout) {
    FetchOptions options;
    // /slow holds its answer for up to 5 seconds and is released in tear-down, so the timeout has
    // to come first.
    options.total_timeout = 300ms;
    WebFetch fetch(root_ / "assets", options);
    const auto start = std::chrono::steady_clock::now();
    auto r = fetch.get(url("/slow"));
    ASSERT_TRUE(pump(fetch, {r}));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(r->error(), "timeout");
    // No status line had arrived, so there is no status to report.
    EXPECT_EQ(r->status(), 0);
    EXPECT_GE(elapsed, 250ms);  // libcurl rounds its clock to milliseconds
    EXPECT_LT(elapsed, 1500ms);
}

TEST_F(WebFetchTest, BinaryBodyArrivesIntact) {
    WebFetch fetch(root_ / "assets");
    auto r = fetch.get(url("/bytes"));
    ASSERT_TRUE(pump(fetch, {r}));
    ASSERT_TRUE(r->ok()) << r->error();
    EXPECT_EQ(r->bytes(), every_byte_value());
    // The body contains NUL bytes, so this also shows that text() does not stop at the first one.
    EXPECT_EQ(r->text(), std::string(r->bytes().begin(), r->bytes().end()));
}

TEST_F(WebFetchTest, OversizedStreamIsCutOffWhileArriving) {
    FetchOptions options;
    options.max_body_bytes = 64 * 1024;
    WebFetch fetch(root_ / "assets", options);
    auto r = fetch.get(url("/endless"));
    ASSERT_TRUE(pump(fetch, {r}));
    EXPECT_EQ(r->error(), "body larger than 65536 bytes");
    // The part that arrived before the cut is not handed out.
    EXPECT_TRUE(r->bytes().empty());
    // The server notices the closed connection long before it could send its gigabyte.
    ASSERT_TRUE(test::wait_until([&] { return endless_stopped_.load(); }));
    // A sixteenth of a gigabyte is 67,108,864 bytes. The wide margin is for data that the server
    // has written but that still sits in socket buffers.
    EXPECT_LT(endless_sent_.load(), kEndless / 16);
}

TEST_F(WebFetchTest, ResultsAppearOnlyInALaterPoll) {
    WebFetch fetch(root_ / "assets");
    // One answer from the network, one from disk and one refusal that needs neither: even the last
    // may not be done before a poll.
    const Requests requests = {
        fetch.get(url("/hello")),
        fetch.get((root_ / "assets/sub/level.json").string()),
        fetch.get("gopher://127.0.0.1/"),
    };
    std::this_thread::sleep_for(50ms);  // time enough for a local answer to be ready
    for (const auto& r : requests) EXPECT_FALSE(r->done()) << r->url();
    ASSERT_TRUE(pump(fetch, requests));
    EXPECT_TRUE(requests[0]->ok());
    EXPECT_TRUE(requests[1]->ok());
    EXPECT_EQ(requests[2]->error(), "unsupported scheme 'gopher'");
}

TEST_F(WebFetchTest, CancelledAndAbandonedRequestsStop) {
    WebFetch fetch(root_ / "assets");
    auto kept = fetch.get(url("/slow"));
    auto dropped = fetch.get(url("/slow"));
    // Waiting for both handlers makes sure that the steps below hit transfers already under way.
    // It also needs the two to run side by side, as neither is answered yet.
    ASSERT_TRUE(test::wait_until([&] {
        fetch.poll();
        return slow_started_ == 2;
    }));
    dropped.reset();  // nobody is waiting for this one any more
    fetch.poll();
    // Letting go of the last outside reference takes the count from 2 to 1, so the fetcher must
    // not keep an abandoned request going.
    EXPECT_EQ(fetch.pending(), 1u);

    kept->cancel();
    // cancel() just asks; the outcome appears in the next poll, as it does for other results.
    EXPECT_FALSE(kept->done());
    fetch.poll();
    EXPECT_TRUE(kept->done());
    EXPECT_EQ(kept->error(), "cancelled");
    EXPECT_EQ(fetch.pending(), 0u);
}

TEST_F(WebFetchTest, DestructionWithTransfersInFlightIsPrompt) {
    // Declared outside the scope so that the requests outlive the fetcher and can be examined
    // afterwards.
    Requests requests;
    const auto start = std::chrono::steady_clock::now();
    {
        WebFetch fetch(root_ / "assets");
        for (int i = 0; i < 3; ++i) requests.push_back(fetch.get(url("/slow")));
        requests.push_back(fetch.get((root_ / "assets/sub/level.json").string()));
        ASSERT_TRUE(test::wait_until([&] {
            fetch.poll();
            return slow_started_ == 3;
        }));
    }
    // The handlers may hold their answers for 5 seconds, so staying under one shows that
    // destruction does not wait for them.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    for (const auto& r : requests) {
        EXPECT_TRUE(r->done());
        // The file request may already have finished in one of the polls, so its error is left
        // unchecked.
        if (r->url().find("/slow") != std::string::npos) {
            EXPECT_EQ(r->error(), "cancelled");
        }
    }
}

TEST_F(WebFetchTest, DiskReadsStayInsideThePackagedAssets) {
    const fs::path assets = root_ / "assets";
    // This folder's path begins with the same text as the assets folder, so comparing paths as
    // plain strings would let it through.
    fs::create_directories(root_ / "assets-evil");
    std::ofstream(root_ / "secret.txt") << "secret";
    std::ofstream(root_ / "assets-evil/x.json") << "evil";
    std::ofstream(assets / "with space.txt") << "spaced";
    // Two links lead out, one to a file and one to the parent folder, while "alias.json" stays
    // inside and must work. Telling them apart means resolving links before judging the path.
    fs::create_symlink(root_ / "secret.txt", assets / "escape.txt");
    fs::create_directory_symlink(root_.path(), assets / "up");
    fs::create_symlink(assets / "sub/level.json", assets / "alias.json");

    FetchOptions options;
    options.max_body_bytes = 16;
    // One byte over the limit of 16; level.json, at 7 bytes, fits.
    std::ofstream(assets / "big.bin") << std::string(17, 'b');
    WebFetch fetch(assets, options);

    const std::string outside = "file access outside the packaged assets folder";
    const std::string a = assets.string();
    struct Case {
        std::string url;
        std::string error;
        std::string body;
    };
    // The accepted forms are a bare path and a file URL with an empty host or "localhost", in
    // upper case too, with query and fragment ignored. Escapes are decoded before the folder
    // check, so "%2e%2e" counts as ".." and is refused. A relative path has no base to start from
    // and is unsupported.
    const Case cases[] = {
        {a + "/sub/level.json", "", R"({"n":1})"},
        {"file://" + a + "/sub/level.json", "", R"({"n":1})"},
        {"file://localhost" + a + "/sub/level.json", "", R"({"n":1})"},
        {"FILE://" + a + "/sub/level.json?v=3#top", "", R"({"n":1})"},
        {"file://" + a + "/with%20space.txt", "", "spaced"},
        {a + "/alias.json", "", R"({"n":1})"},
        {a + "/sub/../sub/level.json", "", R"({"n":1})"},
        {a + "/sub/none.json", "file not found", ""},
        {a + "/sub", "not a file", ""},
        {a + "/big.bin", "body larger than 16 bytes", ""},
        {(root_ / "secret.txt").string(), outside, ""},
        {a + "/../secret.txt", outside, ""},
        {"file://" + a + "/%2e%2e/secret.txt", outside, ""},
        {a + "/escape.txt", outside, ""},
        {a + "/up/secret.txt", outside, ""},
        {(root_ / "assets-evil/x.json").string(), outside, ""},
        {"/etc/hostname", outside, ""},
        {"file://elsewhere" + a + "/sub/level.json", "unsupported file URL", ""},
        {"file:relative/level.json", "unsupported file URL", ""},
        {"sub/level.json", "unsupported URL", ""},
        {"", "unsupported URL", ""},
        {"ftp://127.0.0.1/x", "unsupported scheme 'ftp'", ""},
        {"javascript:alert(1)", "unsupported scheme 'javascript'", ""},
    };
    Requests requests;
    for (const auto& c : cases) requests.push_back(fetch.get(c.url));
    fetch.poll();  // disk answers need exactly one poll
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].url);
        const auto& r = *requests[i];
        EXPECT_TRUE(r.done());
        EXPECT_EQ(r.error(), cases[i].error);
        EXPECT_EQ(r.ok(), cases[i].error.empty());
        EXPECT_EQ(r.text(), cases[i].body);
        // A disk read involves no HTTP answer, so the status is 0 even on success; ok() is what
        // tells the two outcomes apart.
        EXPECT_EQ(r.status(), 0);
    }
}

}  // namespace
}  // namespace device
