// The publisher server in-process, on 127.0.0.1, as other modules' tests use it.

#include "apps/publisher-server/publisher_server.hpp"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "platform/device/web_fetch.hpp"
#include "support.hpp"

namespace publisher {
namespace {

using namespace std::chrono_literals;
using test::raw_get;
using test::write_file;
namespace fs = std::filesystem;

// The traversal test searches whole replies for this text, so no file inside the root may contain
// it.
constexpr const char* kSecret = "outside the root: must never be served";

// Gives 768 bytes, 0 to 255 three times over. Zero bytes, line ends and values above 127 are all
// present, so a body cut at a NUL or altered as text fails the comparison.
std::string every_byte_value() {
    std::string bytes;
    for (int round = 0; round < 3; ++round) {
        for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
    }
    return bytes;
}

using Clock = std::chrono::steady_clock;

// The cast cuts off fractions, so 599.9 ms counts as 599. The steady clock keeps the result free
// of changes to the system time.
std::chrono::milliseconds since(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

// Builds a document root with a sibling folder outside it for each test. The server is not started
// in SetUp, because each test picks its own options and calls start() itself. The log is shared
// between the server's callback and the test, so it is touched only under log_mutex_.
class PublisherServerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = dir_ / "root";
        write_file(root_ / "hello.txt", "hello publisher\n");
        write_file(root_ / "bytes.bin", every_byte_value());
        write_file(root_ / "game.txt", "sealed game document");
        write_file(root_ / "gone.txt", "never seen: the connection is dropped");
        write_file(root_ / "data.json", R"({"apps":["alpha"]})");
        write_file(root_ / "doc.xml", "<doc/>");
        // The explicit length 15 is four leading bytes plus the eleven characters of " not
        // really". The upper-case extension checks that the content type is found regardless of
        // case.
        write_file(root_ / "photo.JPG", std::string("\xff\xd8\xff\xe0 not really", 15));
        for (const char* name : {"a", "b", "c", "d"}) {
            // The letter at the end makes each icon's body different, so serving the wrong icon
            // fails the byte comparison.
            write_file(root_ / "icons" / (std::string(name) + ".png"),
                       std::string("\x89PNG icon ") + name);
        }
        write_file(root_ / "broken" / "x.txt", "behind a failing prefix");
        write_file(dir_ / "outside" / "secret.txt", kSecret);
        // A relative link target is resolved from the folder holding the link, so "../outside"
        // leads from the root to its sibling. The last link below stays inside and must be served.
        fs::create_directory_symlink("../outside", root_ / "escape");
        fs::create_symlink("../outside/secret.txt", root_ / "secret-link.txt");
        fs::create_symlink("hello.txt", root_ / "alias.txt");
    }

    // Starts the server on the fixture's root and returns its port, or 0 after recording a
    // failure. Any log callback already in the options is replaced by the one that fills log_.
    int start(ServerOptions options = {}) {
        options.log = [this](const std::string& line) {
            std::lock_guard<std::mutex> lock(log_mutex_);
            log_.push_back(line);
        };
        auto started = server_.start(root_, std::move(options));
        EXPECT_TRUE(started) << started.error();
        port_ = started ? *started : 0;
        return port_;
    }

    // Each call uses a new client. The result is empty when no response arrives, so test it before
    // reading the status wherever the connection may fail; cases that expect a drop use raw_get
    // instead.
    httplib::Result get(const std::string& path) const {
        httplib::Client client("127.0.0.1", port_);
        client.set_connection_timeout(2);
        client.set_read_timeout(5);
        return client.Get(path.c_str());
    }

    // Matches a whole log line, not a part of one.
    bool logged(const std::string& line) {
        std::lock_guard<std::mutex> lock(log_mutex_);
        return std::find(log_.begin(), log_.end(), line) != log_.end();
    }

    test::TempDir dir_;
    fs::path root_;
    int port_ = 0;
    std::mutex log_mutex_;
    std::vector<std::string> log_;
    // Last, so it stops before the log it writes to goes away.
    PublisherServer server_;
};

TEST_F(PublisherServerTest, ServesFilesByteForByteWithTheirContentType) {
    start();
    struct Case {
        const char* path;
        const char* type;
    } cases[] = {
        {"/hello.txt", "text/plain"},
        {"/bytes.bin", "application/octet-stream"},
        {"/data.json", "application/json"},
        {"/doc.xml", "text/plain"},
        {"/photo.JPG", "image/jpeg"},
        {"/icons/c.png", "image/png"},
        {"/icons/c.png?cache=bust", "image/png"},
        {"/alias.txt", "text/plain"},  // a link that stays inside the root
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const auto res = get(c.path);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
        EXPECT_EQ(res->get_header_value("Content-Type"), c.type);
        // Cuts the leading slash and any query: in "/icons/c.png?cache=bust" the '?' is at 12, so
        // 11 characters from index 1 give "icons/c.png". Without a '?', find returns npos, the
        // count becomes huge and substr stops at the end of the string.
        std::string file = std::string(c.path).substr(1, std::string(c.path).find('?') - 1);
        EXPECT_EQ(res->body, test::read_file(root_ / file));
    }
    EXPECT_TRUE(logged("GET /icons/c.png 200"));
}

// A folder gets the same 404 as a missing file, with or without the trailing slash, so there is no
// listing and no index page.
TEST_F(PublisherServerTest, AnswersMissingFilesAndFoldersWith404) {
    start();
    for (const char* path :
         {"/missing.txt", "/icons/zz.png", "/nowhere/deep/x.png", "/", "/icons", "/icons/"}) {
        SCOPED_TRACE(path);
        const auto res = get(path);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 404);
    }
    EXPECT_TRUE(logged("GET /missing.txt 404"));
}

TEST_F(PublisherServerTest, RefusesEveryWayOutOfTheRoot) {
    start();
    // %2e is an encoded '.' and %2f an encoded '/', so those targets become the same "../" steps
    // once decoded. From /icons, two steps up leave the root and reach the outside folder.
    for (const char* target : {
             "/../outside/secret.txt", "/icons/../../outside/secret.txt",
             "/%2e%2e/outside/secret.txt", "/icons/..%2f..%2foutside/secret.txt",
             "/icons/../hello.txt",  // refused even though it would stay inside
             "/escape/secret.txt",   // folder link pointing out
             "/secret-link.txt",     // file link pointing out
         }) {
        SCOPED_TRACE(target);
        const auto reply = raw_get(port_, target);
        ASSERT_TRUE(reply.connected);
        // 403 tells a refusal apart from the 404 of a path that merely does not exist.
        EXPECT_EQ(reply.status(), 403);
        // Searches everything received, not just the body.
        EXPECT_EQ(reply.bytes.find(kSecret), std::string::npos);
    }
}

TEST_F(PublisherServerTest, RulesChangeOnlyTheirPaths) {
    // Must stay equal to the 600 in the rule for /game.txt and in the log line expected at the
    // end.
    constexpr auto kDelay = 600ms;
    ServerOptions options;
    options.rules = *parse_rules(R"([
        {"path": "/icons/c.png", "status": 404},
        {"path": "/game.txt", "delay_ms": 600},
        {"path": "/gone.txt", "drop": true},
        {"path": "/broken/*", "status": 503}
    ])");
    start(std::move(options));

    struct Case {
        const char* path;
        int status;  // 0: the connection closes without an answer
        bool delayed;
    } cases[] = {
        {"/icons/a.png", 200, false},  {"/icons/b.png", 200, false}, {"/icons/c.png", 404, false},
        {"/icons/d.png", 200, false},  {"/game.txt", 200, true},     {"/gone.txt", 0, false},
        {"/broken/x.txt", 503, false}, {"/broken", 404, false},      {"/hello.txt", 200, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const auto started = Clock::now();
        const auto reply = raw_get(port_, c.path);
        const auto took = since(started);
        ASSERT_TRUE(reply.connected);
        // Separates a connection the server closed from one that was left hanging; both could show
        // up as an empty reply.
        EXPECT_FALSE(reply.timed_out);
        EXPECT_EQ(reply.status(), c.status);
        if (c.status == 0) {
            EXPECT_EQ(reply.bytes, "");
        }
        if (c.status == 200) {
            // The + 1 skips the leading slash. Joining an absolute path to root_ would discard
            // root_ and name a file at the top of the file system.
            EXPECT_EQ(reply.body(), test::read_file(root_ / (c.path + 1)));
        }
        if (c.delayed) {
            EXPECT_GE(took, kDelay);
        } else {
            // The requests run one after another, so a delay leaking onto another path would show
            // here.
            EXPECT_LT(took, kDelay);
        }
    }
    EXPECT_TRUE(logged("GET /gone.txt dropped"));
    EXPECT_TRUE(logged("GET /icons/c.png 404"));
    EXPECT_TRUE(logged("GET /game.txt 200 (after 600 ms)"));
}

TEST_F(PublisherServerTest, ServerWideOptionsApplyToEveryPathUnlessARuleSaysOtherwise) {
    // Each case sets the server-wide options and the rules together, to show which one wins. A
    // rule overrides only the fields it sets: the delay-only rule still answers with the global
    // 503.
    struct Case {
        const char* name;
        std::chrono::milliseconds delay;
        std::optional<int> status;
        bool drop;
        const char* rules;
        const char* path;
        int expected;  // 0: dropped
        std::chrono::milliseconds at_least;
    } cases[] = {
        {"status on a file", 0ms, 503, false, "[]", "/hello.txt", 503, 0ms},
        {"status on a missing path", 0ms, 500, false, "[]", "/missing.txt", 500, 0ms},
        {"drop", 0ms, std::nullopt, true, "[]", "/hello.txt", 0, 0ms},
        {"delay", 300ms, std::nullopt, false, "[]", "/hello.txt", 200, 300ms},
        {"a rule's status wins", 0ms, 503, false, R"([{"path":"/hello.txt","status":404}])",
         "/hello.txt", 404, 0ms},
        {"a rule's drop wins", 0ms, 503, false, R"([{"path":"/hello.txt","drop":true}])",
         "/hello.txt", 0, 0ms},
        {"a delay-only rule keeps the status", 0ms, 503, false,
         R"([{"path":"/hello.txt","delay_ms":200}])", "/hello.txt", 503, 200ms},
        {"a rule's delay replaces the global one", 5000ms, std::nullopt, false,
         R"([{"path":"/hello.txt","delay_ms":0}])", "/hello.txt", 200, 0ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ServerOptions options;
        options.delay = c.delay;
        options.status = c.status;
        options.drop = c.drop;
        options.rules = *parse_rules(c.rules);
        // The same server is started anew for every case, which works only because the loop ends
        // with stop(); a running server refuses a second start.
        start(std::move(options));
        const auto started = Clock::now();
        const auto reply = raw_get(port_, c.path);
        const auto took = since(started);
        EXPECT_FALSE(reply.timed_out);
        EXPECT_EQ(reply.status(), c.expected);
        if (c.expected == 0) {
            EXPECT_EQ(reply.bytes, "");
        }
        if (c.expected >= 400) {
            // An error body begins with its code and a space, for example "503 ".
            EXPECT_EQ(reply.body().substr(0, 4), std::to_string(c.expected) + " ");
        }
        EXPECT_GE(took, c.at_least);
        // The upper bound proves that a rule's delay of 0 replaces the global one: that case must
        // end within 2000 ms, while the global delay alone would take 5000 ms.
        EXPECT_LT(took, c.at_least + 2000ms);
        server_.stop();
    }
}

TEST_F(PublisherServerTest, RulesCanChangeWhileRunningAndRequestsAreCounted) {
    start();
    // set_rules replaces the whole set, so the empty set further down removes this rule again.
    ASSERT_TRUE(server_.set_rules(*parse_rules(R"([{"path": "/icons/b.png", "status": 503}])")));
    EXPECT_EQ(get("/icons/b.png")->status, 503);
    EXPECT_EQ(get("/icons/a.png")->status, 200);
    ASSERT_TRUE(server_.set_rules({}));
    EXPECT_EQ(get("/icons/b.png")->status, 200);
    // Requests answered by a rule count as well: one 503 and one 200 make two.
    EXPECT_EQ(server_.hits("/icons/b.png"), 2u);
    EXPECT_EQ(server_.hits("/icons/a.png"), 1u);
    EXPECT_EQ(server_.hits("/icons/c.png"), 0u);
}

TEST_F(PublisherServerTest, TheHitCounterKeepsOnlyTheRecentPaths) {
    ServerOptions options;
    options.counted_paths = 8;
    start(std::move(options));
    for (int i = 0; i < 20; ++i) {
        // True for i = 0, 4, 8, 12 and 16, so the icon is requested five times. Only four other
        // paths come between two of its requests, so with room for eight it never becomes the
        // least recent.
        if (i % 4 == 0) {
            ASSERT_EQ(get("/icons/a.png")->status, 200);
        }
        ASSERT_EQ(get("/miss-" + std::to_string(i))->status, 404);
    }
    EXPECT_EQ(server_.hits("/icons/a.png"), 5u) << "a path in steady use stays counted";
    EXPECT_EQ(server_.hits("/miss-19"), 1u);
    EXPECT_EQ(server_.hits("/miss-0"), 0u) << "the oldest paths make room";
    // With its slash the path is 601 characters long. It is the newest request, so its count of 0
    // comes from its length and not from its age.
    const std::string longest = "/" + std::string(600, 'x');
    EXPECT_EQ(get(longest)->status, 404);
    EXPECT_EQ(server_.hits(longest), 0u) << "a long invented path is answered, not kept";
}

// At capacity, a new path forgets exactly the least recently requested one: not the newest,
// not two, and a path requested again counts as recent.
TEST_F(PublisherServerTest, AtCapacityANewPathForgetsExactlyTheOldest) {
    ServerOptions options;
    options.counted_paths = 4;
    start(std::move(options));
    // Fills the four places, so /p5 has to push out /p1.
    for (const char* p : {"/p1", "/p2", "/p3", "/p4"}) ASSERT_EQ(get(p)->status, 404);
    ASSERT_EQ(get("/p5")->status, 404);
    const std::map<std::string, std::size_t> after_p5{
        {"/p1", 0}, {"/p2", 1}, {"/p3", 1}, {"/p4", 1}, {"/p5", 1}};
    for (const auto& [path, n] : after_p5) EXPECT_EQ(server_.hits(path), n) << path;
    ASSERT_EQ(get("/p2")->status, 404);  // now the most recent; /p3 is the oldest
    ASSERT_EQ(get("/p6")->status, 404);
    // From least to most recent the order was /p3, /p4, /p5, /p2, so /p6 replaces /p3. /p2 keeps
    // its earlier count and stands at 2.
    const std::map<std::string, std::size_t> after_p6{
        {"/p2", 2}, {"/p3", 0}, {"/p4", 1}, {"/p5", 1}, {"/p6", 1}};
    for (const auto& [path, n] : after_p6) EXPECT_EQ(server_.hits(path), n) << path;
}

// Clients that connect and then send nothing, or a byte now and then, each hold a connection
// the server must keep reading; none of that may keep others waiting.
TEST_F(PublisherServerTest, IdleAndTricklingClientsDelayNoOne) {
    start();
    std::vector<int> sockets;
    // Opens 200 connections to the loopback address without sending a request. Half of them stay
    // silent for the whole test.
    for (int i = 0; i < 200; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port_));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        sockets.push_back(fd);
    }
    std::atomic<bool> done{false};
    // Sends one byte about once a second to every second socket. The wait is split into ten steps
    // of 100 ms so that the thread notices done quickly.
    std::thread trickle([&] {
        const std::string request = "GET /hello.txt HTTP/1.1\r\n";
        for (std::size_t sent = 0; !done; ++sent) {
            // MSG_NOSIGNAL makes a send to a closed connection return an error instead of raising
            // SIGPIPE, which would end the test process.
            for (std::size_t i = 0; i < sockets.size(); i += 2)
                ::send(sockets[i], &request[sent % request.size()], 1, MSG_NOSIGNAL);
            for (int t = 0; t < 10 && !done; ++t) std::this_thread::sleep_for(100ms);
        }
    });
    // The pauses spread the requests over about three seconds, so the server is probed while the
    // held connections age.
    for (int i = 0; i < 3; ++i) {
        const auto res = get("/hello.txt");  // within the client's own 5 s read timeout
        ASSERT_TRUE(res) << "request " << i << ": " << httplib::to_string(res.error());
        EXPECT_EQ(res->status, 200);
        std::this_thread::sleep_for(1s);
    }
    // The thread must be joined before the sockets are closed, or it could send on descriptors
    // that are no longer open.
    done = true;
    trickle.join();
    for (int fd : sockets) ::close(fd);
}

// More trickling clients than workers: each gets the deadline for its whole request, however
// steadily it sends, so the workers they hold come free and normal requests are answered
// within about one deadline, and never wait behind the tricklers for good.
TEST_F(PublisherServerTest, TricklingClientsBeyondTheWorkersAreHungUpAtTheirDeadline) {
    // The 24 connections below are three times the eight workers, so normal requests can get
    // through only once the server hangs up on slow clients.
    ServerOptions options;
    options.request_deadline = 1s;
    options.max_workers = 8;
    start(std::move(options));
    std::vector<int> sockets;
    for (int i = 0; i < 24; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port_));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        sockets.push_back(fd);
    }
    std::atomic<bool> done{false};
    std::thread trickle([&] {
        // The text has no blank line to end the headers. Once all of it is sent, std::min holds
        // the index on the last character, so spaces follow for as long as the loop runs and the
        // request never becomes complete.
        const std::string request = "GET /hello.txt HTTP/1.1\r\nX-Slow: ";
        for (std::size_t sent = 0; !done; ++sent) {
            for (int fd : sockets)
                ::send(fd, &request[std::min(sent, request.size() - 1)], 1, MSG_NOSIGNAL);
            std::this_thread::sleep_for(100ms);  // well within any per-read timeout
        }
    });
    const auto started = Clock::now();
    std::vector<std::thread> clients;
    std::atomic<int> answered{0};
    for (int i = 0; i < 10; ++i)
        clients.emplace_back([&] {
            const auto res = get("/hello.txt");
            // A failed request holds no response, so res is tested before its status is read. The
            // counter is atomic because ten threads may raise it at once.
            if (res && res->status == 200) ++answered;
        });
    for (auto& c : clients) c.join();
    EXPECT_EQ(answered, 10);
    // The bound lies below the 5 s read timeout in get(), so a client that merely waited out its
    // own timeout would fail here.
    EXPECT_LT(since(started), 4s) << "about one deadline, not a client's whole timeout";
    // Every trickler was hung up: its socket reads the end.
    for (int fd : sockets) {
        // Limits each recv to three seconds, so a connection left open makes it return -1 instead
        // of blocking the test.
        timeval wait{3, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        char byte = 0;
        // 0 means the peer closed the connection in an orderly way; a timeout or a reset gives -1.
        EXPECT_EQ(::recv(fd, &byte, 1, 0), 0);
    }
    done = true;
    trickle.join();
    for (int fd : sockets) ::close(fd);
    // Takes the lock directly because the search is for part of a line, while logged() compares
    // whole lines. The 1000 ms in the text is the 1 s deadline set above.
    std::lock_guard<std::mutex> lock(log_mutex_);
    EXPECT_NE(std::find_if(log_.begin(), log_.end(),
                           [](const std::string& l) {
                               return l.find("hung up: no whole request within 1000 ms") !=
                                      std::string::npos;
                           }),
              log_.end());
}

TEST_F(PublisherServerTest, StopWakesAnswersThatAreStillWaiting) {
    ServerOptions options;
    // Far longer than the 3 s allowed for stop(), so the test passes only if stop() cuts the wait
    // short.
    options.delay = 30s;
    start(std::move(options));
    // Written by the client thread, so it may be read only after the join.
    test::RawReply reply;
    std::thread client([&] { reply = raw_get(port_, "/hello.txt", 10s); });
    // The hit is counted when the request arrives, before its delay is over. Waiting for it makes
    // sure an answer is pending when stop() is called.
    ASSERT_TRUE(test::wait_until([&] { return server_.hits("/hello.txt") == 1; }));
    const auto started = Clock::now();
    server_.stop();
    EXPECT_LT(since(started), 3s);
    client.join();
    // The client's own limit is 10 s, so this shows that the server ended the connection.
    EXPECT_FALSE(reply.timed_out);
    EXPECT_NE(reply.status(), 200);
    EXPECT_FALSE(server_.running());
    // After stop() the port accepts no new connection.
    EXPECT_FALSE(raw_get(port_, "/hello.txt").connected);
}

TEST_F(PublisherServerTest, StartRefusesWhatCannotWork) {
    // Keeps a port occupied for the "port taken" case and serves for the second-start check at the
    // end.
    PublisherServer holder;
    ServerOptions quiet;
    quiet.log = [](const std::string&) {};
    const int taken = *holder.start(root_, quiet);
    write_file(dir_ / "plain-file", "x");

    struct Case {
        const char* name;
        fs::path root;
        // Applied to a fresh copy of the quiet options, so one case's bad value does not carry
        // over into the next.
        std::function<void(ServerOptions&)> change;
    } cases[] = {
        {"missing root", dir_ / "nope", [](ServerOptions&) {}},
        {"root is a file", dir_ / "plain-file", [](ServerOptions&) {}},
        {"port taken", root_, [&](ServerOptions& o) { o.port = taken; }},
        {"port out of range", root_, [](ServerOptions& o) { o.port = 70000; }},
        {"status out of range", root_, [](ServerOptions& o) { o.status = 99; }},
        {"drop and status", root_,
         [](ServerOptions& o) {
             o.status = 503;
             o.drop = true;
         }},
        {"rule without leading slash", root_,
         [](ServerOptions& o) {
             // The status is set so that the path is the rule's only fault; a rule that sets
             // nothing would be refused for that reason instead.
             PathRule rule;
             rule.path = "x";
             rule.status = 404;
             o.rules.push_back(rule);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ServerOptions options = quiet;
        c.change(options);
        PublisherServer server;
        const auto started = server.start(c.root, options);
        ASSERT_FALSE(started);
        // A refused start must give a reason and leave the server not running.
        EXPECT_FALSE(started.error().empty());
        EXPECT_FALSE(server.running());
    }
    // A second start on a running server fails but must leave the first one serving.
    EXPECT_FALSE(holder.start(root_, quiet));
    EXPECT_TRUE(holder.running());
}

TEST(PublisherRules, ParsesEveryField) {
    const auto parsed = parse_rules(R"([
        {"path": "/game.txt", "delay_ms": 500},
        {"path": "/icons/x.png", "status": 404},
        {"path": "/b", "drop": true},
        {"path": "/full/*", "delay_ms": 10, "status": 500}
    ])");
    ASSERT_TRUE(parsed) << parsed.error();
    const auto& rules = *parsed;
    ASSERT_EQ(rules.size(), 4u);
    EXPECT_EQ(rules[0].path, "/game.txt");
    EXPECT_EQ(rules[0].delay, 500ms);
    // A field left out stays empty, which differs from any status value.
    EXPECT_FALSE(rules[0].status);
    EXPECT_EQ(rules[1].status, 404);
    EXPECT_TRUE(rules[2].drop);
    EXPECT_EQ(rules[3].delay, 10ms);
    EXPECT_EQ(rules[3].status, 500);
    // The slash before '*' belongs to the prefix: "/full/a.png" matches and "/fullx" does not. A
    // path without '*' must match in full, so "/game.txt2" does not match "/game.txt".
    EXPECT_TRUE(rules[3].matches("/full/a.png"));
    EXPECT_FALSE(rules[3].matches("/fullx"));
    EXPECT_FALSE(rules[0].matches("/game.txt2"));
    EXPECT_TRUE(parse_rules("[]")->empty());
}

TEST(PublisherRules, RejectsWhatLooksLikeATypo) {
    // Each message is only a part of the expected error, enough to show that the right check
    // refused the input. Rules are counted from 1 in the text. The long status number is 2^64 -
    // 500, which would turn into -500 if forced into a signed integer.
    struct Case {
        const char* json;
        const char* message;
    } cases[] = {
        {"{", "not valid JSON"},
        {R"([{"path": "/a", "delay_ms": 1e999}])", "number overflow"},
        {R"([{"path": "/a", "status": 18446744073709551116}])", "\"status\""},
        {R"({"path": "/a", "status": 404})", "array"},
        {R"(["/a"])", "rule 1: expected an object"},
        {R"([{"status": 404}])", "\"path\" is missing"},
        {R"([{"path": "a", "status": 404}])", "must start with '/'"},
        {R"([{"path": "/a*b", "status": 404}])", "'*' may only end"},
        {R"([{"path": "/a", "status": "404"}])", "\"status\""},
        {R"([{"path": "/a", "status": 99}])", "\"status\""},
        {R"([{"path": "/a", "delay_ms": -1}])", "\"delay_ms\""},
        {R"([{"path": "/a", "delay_ms": 1.5}])", "\"delay_ms\""},
        {R"([{"path": "/a", "drop": 1}])", "\"drop\""},
        {R"([{"path": "/a", "drop": true, "status": 404}])", "exclude each other"},
        {R"([{"path": "/a"}])", "sets none of"},
        {R"([{"path": "/a", "status": 404}, {"path": "/b", "delay": 5}])",
         "rule 2: unknown key \"delay\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const auto rules = parse_rules(c.json);
        ASSERT_FALSE(rules) << "accepted";
        EXPECT_NE(rules.error().find(c.message), std::string::npos) << rules.error();
    }
    // A file that cannot be read is reported with its path in front, just as a parse error is
    // returned and not thrown.
    const auto absent = load_rules("/nonexistent/rules.json");
    ASSERT_FALSE(absent);
    EXPECT_NE(absent.error().find("/nonexistent/rules.json: cannot be read"), std::string::npos);
}

// The ad layer fetches through device::WebFetch; each misbehaviour must reach it as the
// failure it imitates.
TEST_F(PublisherServerTest, TheGamesClientSeesEachMisbehaviourAsItsFailure) {
    ServerOptions options;
    options.rules = *parse_rules(R"([
        {"path": "/icons/c.png", "status": 404},
        {"path": "/gone.txt", "drop": true},
        {"path": "/game.txt", "delay_ms": 3000}
    ])");
    start(std::move(options));
    fs::create_directories(dir_ / "assets");
    device::FetchOptions fetch_options;
    // Shorter than the 3000 ms delay on /game.txt, so that request alone is expected to time out.
    fetch_options.total_timeout = 800ms;
    device::WebFetch fetch(dir_ / "assets", fetch_options);

    struct Case {
        const char* path;
        const char* error;
    } cases[] = {
        {"/icons/a.png", ""},
        {"/icons/c.png", "HTTP 404"},
        {"/gone.txt", "empty reply"},
        {"/game.txt", "timeout"},
    };
    std::vector<std::shared_ptr<device::WebRequest>> requests;
    // All four requests are started before the first poll, so the slow one is pending together
    // with the others.
    for (const Case& c : cases) requests.push_back(fetch.get(server_.url() + c.path));
    ASSERT_TRUE(test::wait_until([&] {
        // Polled on every check, until each request reports that it is done, whether it succeeded
        // or failed.
        fetch.poll();
        return std::all_of(requests.begin(), requests.end(),
                           [](const auto& r) { return r->done(); });
    }));
    for (std::size_t i = 0; i < requests.size(); ++i) {
        SCOPED_TRACE(cases[i].path);
        // An empty error stands for success, as for the first case, whose body is then compared
        // with the file.
        EXPECT_EQ(requests[i]->error(), cases[i].error);
    }
    EXPECT_EQ(requests[0]->text(), test::read_file(root_ / "icons/a.png"));
}

}  // namespace
}  // namespace publisher
