// publisher-server: serves a folder on 127.0.0.1 the way the publisher's web server would, and
// can be told to misbehave so the ad layer's loading chain meets slow, failing and vanishing
// answers on purpose.

#include <signal.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "apps/publisher-server/publisher_server.hpp"

namespace {

namespace fs = std::filesystem;

// The address the packaged configuration document points the loading chain at by default.
constexpr int kDefaultPort = 18765;

// Readers polling for the file must never see it half written, hence the rename.
base::Result<void> write_port_file(const fs::path& file, int port) {
    const fs::path temp = file.string() + ".tmp-" + std::to_string(::getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << port << '\n';
        out.flush();
        if (!out) return base::error(temp.string() + ": cannot be written");
    }
    std::error_code ec;
    fs::rename(temp, file, ec);
    if (ec) {
        fs::remove(temp, ec);
        return base::error(file.string() + ": cannot be written");
    }
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Serves a folder on 127.0.0.1 as the publisher's web server would."};
    app.name("publisher-server");

    std::string root;
    int port = kDefaultPort;
    std::string port_file;
    long long delay_ms = 0;
    int status = 0;
    bool drop = false;
    std::string rules_file;
    app.add_option("--root", root, "Folder to serve")->required()->check(CLI::ExistingDirectory);
    app.add_option("--port", port, "Port on 127.0.0.1; 0 takes any free one")
        ->capture_default_str()
        ->check(CLI::Range(0, 65535));
    app.add_option("--port-file", port_file, "Write the bound port here once listening");
    app.add_option("--delay-ms", delay_ms, "Delay every answer by this many milliseconds")
        ->check(CLI::Range(0LL, 600000LL));
    auto* status_opt =
        app.add_option("--status", status, "Answer every request with this status and a short body")
            ->check(CLI::Range(200, 599));
    auto* drop_opt = app.add_flag("--drop", drop, "Close every connection without answering");
    status_opt->excludes(drop_opt);
    app.add_option("--rules", rules_file, "JSON rules that change chosen paths")
        ->check(CLI::ExistingFile);
    CLI11_PARSE(app, argc, argv);

    // Blocked before any thread starts, so every thread inherits the mask and the signals
    // reach only the sigwait below.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    ::signal(SIGPIPE, SIG_IGN);

    publisher::PublisherServer server;
    auto failed = [](const std::string& why) {
        std::cerr << "publisher-server: " << why << std::endl;
        return 1;
    };
    publisher::ServerOptions options;
    options.port = port;
    options.delay = std::chrono::milliseconds(delay_ms);
    if (status != 0) options.status = status;
    options.drop = drop;
    if (!rules_file.empty()) {
        auto rules = publisher::load_rules(rules_file);
        if (!rules) return failed(rules.error());
        options.rules = std::move(*rules);
    }
    const auto bound = server.start(root, std::move(options));
    if (!bound) return failed(bound.error());
    if (!port_file.empty()) {
        if (auto written = write_port_file(port_file, *bound); !written)
            return failed(written.error());
    }
    std::cerr << "publisher-server: serving " << fs::canonical(root).string() << " on "
              << server.url() << std::endl;

    int received = 0;
    sigwait(&stop_signals, &received);
    server.stop();
    if (!port_file.empty()) {
        std::error_code ec;
        fs::remove(port_file, ec);
    }
    std::cerr << "publisher-server: stopped (" << (received == SIGINT ? "SIGINT" : "SIGTERM") << ")"
              << std::endl;
    return 0;
}
