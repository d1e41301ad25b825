#include "platform/device/system.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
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

// Whether posix_spawnp would find `program`: a name with a slash is taken as it stands, a bare
// name is looked up on PATH. Checked before spawning because where fork stands in for vfork
// (under an emulator, for one) a failed exec is only the child's exit status, never an error
// the caller sees, and the player's tap would vanish without a word in the log.
bool can_execute(const std::string& program) {
    if (program.find('/') != std::string::npos) return ::access(program.c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    std::string_view dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        const auto end = dirs.find(':');
        std::string dir(dirs.substr(0, end));
        if (dir.empty()) dir = ".";
        if (::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
        if (end == std::string_view::npos) return false;
        dirs.remove_prefix(end + 1);
    }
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
    std::string program = program_;
    if (!can_execute(program)) {
        log("opener: could not start " + program_ + ": " + std::strerror(ENOENT));
        return;
    }
    char* argv[] = {program.data(), url.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    const int err = ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0) {
        log("opener: could not start " + program_ + ": " + std::strerror(err));
        return;
    }
    children_.push_back(pid);
}

}  // namespace device
