#pragma once
// Shared by the publisher server tests: the common scratch folder, a raw HTTP exchange over a
// socket (clients would tidy "/../" away before sending it), and a bounded wait.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "tests/support/temp_dir.hpp"

namespace publisher::test {

namespace fs = std::filesystem;

using TempDir = testsupport::TempDir;

inline void write_file(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A file that can't be opened reads as an empty string.
inline std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

template <class Pred>
bool wait_until(Pred done, std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the clock, so it runs at least once even with a zero limit,
    // and a success during the last sleep still counts.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

struct RawReply {
    bool connected = false;
    bool timed_out = false;  // nothing more arrived within the limit and the peer kept the line
    std::string bytes;       // everything received until the peer closed

    // 0 when no status line arrived.
    int status() const {
        // In "HTTP/1.1 404" the code starts at index 9 and ends at the twelfth character, hence
        // both checks.
        if (bytes.rfind("HTTP/1.", 0) != 0 || bytes.size() < 12) return 0;
        return std::stoi(bytes.substr(9, 3));
    }
    std::string body() const {
        const auto end = bytes.find("\r\n\r\n");
        return end == std::string::npos ? std::string() : bytes.substr(end + 4);
    }
};

// Sends one request with `target` exactly as given and reads until the server closes.
inline RawReply raw_get(int port, const std::string& target,
                        std::chrono::milliseconds limit = std::chrono::milliseconds(3000)) {
    RawReply reply;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return reply;
    timeval tv{};
    // 1500 ms becomes 1 s and 500000 us.
    tv.tv_sec = static_cast<time_t>(limit.count() / 1000);
    tv.tv_usec = static_cast<suseconds_t>((limit.count() % 1000) * 1000);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        reply.connected = true;
        const std::string request =
            "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        // The socket timeout bounds each recv; this deadline also stops a peer that keeps
        // trickling bytes.
        const auto deadline = std::chrono::steady_clock::now() + limit;
        char buffer[4096];
        // Assumed until recv shows otherwise, so running past the deadline counts as a timeout
        // too.
        reply.timed_out = true;
        while (std::chrono::steady_clock::now() < deadline) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n > 0) {
                reply.bytes.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
            reply.timed_out = false;  // closed or reset by the server
            break;
        }
    }
    ::close(fd);
    return reply;
}

}  // namespace publisher::test
