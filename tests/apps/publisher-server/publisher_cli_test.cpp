// Runs the built publisher-server binary the way scripts do: any port, found through the
// port file, stopped with a signal.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "support.hpp"

// Starts the server binary as a child process and judges it from outside: by its replies over TCP,
// its port file, its stderr log and its exit code. Process owns one child, and PublisherCli lays
// out a temporary root and a rules file. A serving run goes in a fixed order: spawn, wait for the
// port file, send requests, signal, then wait for the exit. The runs within a test reuse the same
// port file path, so a leftover file from one run would mislead the next.
extern char** environ;

namespace publisher {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Owns one child process from spawn to reaping. It cannot be copied, because two owners would both
// try to kill and reap the same pid.
class Process {
  public:
    // stderr goes to `err`; stdout is discarded.
    Process(const std::vector<std::string>& args, const fs::path& err) {
        std::vector<std::string> all{PUBLISHER_SERVER_BINARY};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        // argv holds pointers into all, which is complete by now; adding a string later could move
        // them.
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        // O_TRUNC gives each run a fresh log even when the path is reused.
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        // The pid is not meaningful after a failed spawn, so it is set back to -1, which spawned()
        // reports as false.
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Process() {
        // Once status_ is set the child has been reaped and its pid may belong to another process,
        // so nothing is killed then. Otherwise a test that ends early would leave the server
        // running.
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool spawned() const { return pid_ > 0; }
    void signal(int sig) const { ::kill(pid_, sig); }

    // The exit code, or nullopt when it has not exited normally within the limit.
    std::optional<int> wait(std::chrono::milliseconds limit = 5000ms) {
        test::wait_until(
            [&] {
                int status = 0;
                if (::waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
                return status_.has_value();
            },
            limit);
        if (!status_ || !WIFEXITED(*status_)) return std::nullopt;
        return WEXITSTATUS(*status_);
    }

  private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

class PublisherCli : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = dir_ / "root";
        test::write_file(root_ / "hello.txt", "served by the binary\n");
        test::write_file(root_ / "icons" / "a.png", "icon a");
        test::write_file(root_ / "icons" / "b.png", "icon b");
        // The rules file sits beside the root rather than in it. It names a picture that exists,
        // so a 404 for b.png shows that the rule was applied.
        test::write_file(dir_ / "rules.json", R"([{"path": "/icons/b.png", "status": 404}])");
    }

    // The port once the file holds a whole number; 0 if it never does.
    int read_port(const fs::path& file) {
        int port = 0;
        test::wait_until([&] {
            const std::string text = test::read_file(file);
            // The closing newline marks the number as complete: a half-written 8080 could
            // otherwise be read as port 80.
            if (text.empty() || text.back() != '\n') return false;
            port = std::stoi(text);
            return true;
        });
        return port;
    }

    test::TempDir dir_;
    fs::path root_;
};

TEST_F(PublisherCli, ServesOnAnyPortAndStopsCleanlyOnEitherSignal) {
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        const fs::path port_file = dir_ / "port";
        const fs::path err = dir_ / "err.log";
        Process server({"--root", root_.string(), "--port", "0", "--port-file", port_file.string(),
                        "--rules", (dir_ / "rules.json").string()},
                       err);
        ASSERT_TRUE(server.spawned());
        const int port = read_port(port_file);
        // Without a port the requests below have no target; the server's stderr is printed to show
        // why it did not start.
        ASSERT_GT(port, 0) << test::read_file(err);

        const auto hello = test::raw_get(port, "/hello.txt");
        EXPECT_EQ(hello.status(), 200);
        EXPECT_EQ(hello.body(), "served by the binary\n");
        EXPECT_EQ(test::raw_get(port, "/icons/a.png").status(), 200);
        EXPECT_EQ(test::raw_get(port, "/icons/b.png").status(), 404);

        server.signal(sig);
        // Exit code 0 means that the server handled the signal. Had the signal's default action
        // killed it, wait() would return nullopt.
        EXPECT_EQ(server.wait(), 0);
        // The next pass of the loop depends on this too, since read_port() would accept the old
        // number from a file left behind.
        EXPECT_FALSE(fs::exists(port_file));
        // Read after the exit, when nothing more can be written to the log. The newline in the
        // searched text pins the end of the line.
        const std::string log = test::read_file(err);
        EXPECT_NE(log.find("GET /hello.txt 200\n"), std::string::npos) << log;
        EXPECT_NE(log.find("GET /icons/b.png 404\n"), std::string::npos) << log;
    }
}

// Gives each flag to a server without any rules and expects it to affect a file that exists and
// would otherwise be answered with 200.
TEST_F(PublisherCli, GlobalFlagsReachEveryRequest) {
    struct Case {
        std::vector<std::string> flags;
        int status;  // 0: dropped
    } cases[] = {
        {{"--status", "503"}, 503},
        {{"--drop"}, 0},
        {{"--delay-ms", "50"}, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags.front());
        const fs::path port_file = dir_ / "port";
        std::vector<std::string> args{"--root", root_.string(), "--port",
                                      "0",      "--port-file",  port_file.string()};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        Process server(args, dir_ / "err.log");
        const int port = read_port(port_file);
        ASSERT_GT(port, 0);
        const auto reply = test::raw_get(port, "/hello.txt");
        // A dropped connection and a reply that never comes both lack a status, so this check
        // tells them apart.
        EXPECT_FALSE(reply.timed_out);
        EXPECT_EQ(reply.status(), c.status);
        server.signal(SIGTERM);
        EXPECT_EQ(server.wait(), 0);
    }
}

TEST_F(PublisherCli, RefusesBadInvocationsWithAMessage) {
    test::write_file(dir_ / "bad-rules.json", R"([{"path": "/a", "stauts": 404}])");
    // A port another listener holds.
    const int busy = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, which lets the system pick a free one; getsockname then tells which it
    // was.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(busy, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(busy, 1), 0);
    socklen_t len = sizeof addr;
    ::getsockname(busy, reinterpret_cast<sockaddr*>(&addr), &len);
    const std::string busy_port = std::to_string(ntohs(addr.sin_port));

    const std::string root = root_.string();
    // Each message is a fragment that must appear on stderr, so the refusal has to name the actual
    // cause and not merely fail.
    struct Case {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--port", "0"}, "--root"},
        {{"--root", (dir_ / "nope").string()}, "nope"},
        {{"--root", root, "--status", "99"}, "--status"},
        {{"--root", root, "--status", "503", "--drop"}, "excludes"},
        {{"--root", root, "--port", "0", "--rules", (dir_ / "bad-rules.json").string()},
         "unknown key \"stauts\""},
        {{"--root", root, "--port", busy_port}, "cannot listen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const fs::path err = dir_ / "err.log";
        Process server(c.args, err);
        const auto code = server.wait();
        // A server that accepted the arguments would keep running, and wait() would return nullopt
        // after its 5 seconds.
        ASSERT_TRUE(code.has_value());
        EXPECT_NE(*code, 0);
        EXPECT_NE(test::read_file(err).find(c.message), std::string::npos) << test::read_file(err);
    }
    ::close(busy);
}

}  // namespace
}  // namespace publisher
