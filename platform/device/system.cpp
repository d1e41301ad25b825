/*
 * Turns the reachability and platform values to and from their names, and hands URLs to a desktop
 * opener as a child process. open_url() records the URL first, so the list grows even when nothing
 * is started, and then starts the program without waiting for it. Started processes are collected
 * by reap(), which runs on the next open_url() and in the destructor.
 */
#include "platform/device/system.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>

#include "platform/device/log.hpp"

extern char** environ;

namespace device {

namespace {

// Indexed by enumerator value, so the order must match the enum; the parse functions turn the
// index back into the enumerator.
constexpr std::string_view kReachability[] = {"NotReachable", "ViaCarrierDataNetwork",
                                              "ViaLocalAreaNetwork"};
constexpr std::string_view kPlatform[] = {"Android", "Other"};

// "scheme:..." with a scheme of letters, digits, '+', '-' and '.' starting with a letter.
// Anything else could be taken by the opener for a local file or an option.
bool starts_with_scheme(std::string_view url) {
    const auto colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    if (!std::isalpha(static_cast<unsigned char>(url[0]))) return false;
    return std::all_of(url.begin(), url.begin() + static_cast<std::ptrdiff_t>(colon), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return std::isalnum(u) || c == '+' || c == '-' || c == '.';
    });
}

}  // namespace

std::string_view to_string(Reachability r) {
    // A value outside the enum, even a negative one, which becomes a huge index here, ends up as
    // "Unknown".
    const auto i = static_cast<std::size_t>(r);
    return i < std::size(kReachability) ? kReachability[i] : "Unknown";
}

std::string_view to_string(RuntimePlatform p) {
    const auto i = static_cast<std::size_t>(p);
    return i < std::size(kPlatform) ? kPlatform[i] : "Unknown";
}

std::optional<Reachability> parse_reachability(std::string_view name) {
    for (std::size_t i = 0; i < std::size(kReachability); ++i)
        if (kReachability[i] == name) return static_cast<Reachability>(i);
    return std::nullopt;
}

std::optional<RuntimePlatform> parse_platform(std::string_view name) {
    for (std::size_t i = 0; i < std::size(kPlatform); ++i)
        if (kPlatform[i] == name) return static_cast<RuntimePlatform>(i);
    return std::nullopt;
}

SystemOpener::~SystemOpener() {
    reap();
}

void SystemOpener::reap() {
    // With WNOHANG, waitpid returns 0 while the child runs, so that pid stays; an exited child or
    // an error drops it from the list.
    std::erase_if(children_, [](pid_t pid) {
        int status = 0;
        return ::waitpid(pid, &status, WNOHANG) != 0;
    });
}

void SystemOpener::open_url(std::string url) {
    opened_.push_back(url);
    reap();
    if (!hand_to_desktop_) return;
    if (!starts_with_scheme(url)) {
        log("opener: not handing '" + url + "' to " + program_ + ": not a URL");
        return;
    }
    // argv needs writable char pointers, so the program name is copied into a local.
    std::string program = program_;
    char* argv[] = {program.data(), url.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    const int err = ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself, so errno is not consulted.
    if (err != 0) {
        log("opener: could not start " + program_ + ": " + std::strerror(err));
        return;
    }
    children_.push_back(pid);
}

}  // namespace device
