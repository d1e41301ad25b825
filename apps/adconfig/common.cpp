#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "apps/adconfig/commands.hpp"

namespace adconfig {
namespace {

bool is_stdio(const std::string& path) {
    return path.empty() || path == "-";
}

}  // namespace

void add_files(CLI::App& sub, Files& files, const char* in_help, const char* out_help) {
    sub.add_option("IN", files.in, in_help)->type_name("FILE");
    sub.add_option("OUT", files.out, out_help)->type_name("FILE");
}

void add_pass_phrase_option(CLI::App& sub, PassPhraseSource& source) {
    sub.add_option("--passphrase-file", source.file,
                   "Read the pass phrase from this file (trailing line break dropped); "
                   "otherwise it comes from the ADCONFIG_PASSPHRASE environment variable")
        ->type_name("FILE");
}

std::optional<std::string> resolve_pass_phrase(const char* command,
                                               const PassPhraseSource& source) {
    if (!source.file.empty()) {
        if (is_stdio(source.file)) {
            report(command, "pass phrase file " + source.file + ": must be a file");
            return std::nullopt;
        }
        auto read = read_whole_file(source.file, kMaxPassPhraseFileBytes);
        if (!read) {
            report(command, "pass phrase file " + source.file + ": " + read.error());
            return std::nullopt;
        }
        std::string phrase = std::move(*read);
        while (!phrase.empty() && (phrase.back() == '\n' || phrase.back() == '\r')) {
            phrase.pop_back();
        }
        if (phrase.empty()) {
            report(command, "pass phrase file " + source.file + " is empty");
            return std::nullopt;
        }
        return phrase;
    }
    const char* env = std::getenv(kPassPhraseVariable);
    if (env == nullptr || *env == '\0') {
        report(command, std::string("no pass phrase: set ") + kPassPhraseVariable +
                            " or give --passphrase-file");
        return std::nullopt;
    }
    return std::string(env);
}

std::string display_name(const std::string& path, bool is_input) {
    if (!is_stdio(path)) return path;
    return is_input ? "standard input" : "standard output";
}

Input read_input(const char* command, const std::string& path) {
    Input input;
    auto read = read_whole_file(path);
    input.ok = read.ok();
    if (read)
        input.text = std::move(*read);
    else
        report(command, display_name(path, true) + ": " + read.error());
    return input;
}

base::Result<std::string> read_whole_file(const std::string& path, std::size_t limit) {
    // Plain reads, not streams: a stream's buffer throws on a read error (a directory reads as
    // EISDIR), and that exception would end the program. Opened without blocking, so that a
    // FIFO with no writer is refused below instead of hanging here.
    const bool stdio = is_stdio(path);
    const int fd =
        stdio ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return base::error(std::string("cannot open: ") + std::strerror(errno));
    auto fail = [&](std::string why) {
        if (!stdio) ::close(fd);
        return base::error(std::move(why));
    };
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) return fail("is a directory, not a file");
    // A named FIFO, device or socket may never end (/dev/zero) or never start (a FIFO nobody
    // writes to); standard input may be a pipe, and is bounded by the limit alone.
    if (!stdio && !S_ISREG(st.st_mode))
        return fail("is not a regular file (a FIFO, a device or a socket); give a file");
    if (!stdio && static_cast<std::uintmax_t>(st.st_size) > limit)
        return fail("is larger than the " + std::to_string(limit) + " bytes allowed");
    std::string bytes;
    char buffer[1 << 16];
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(std::string("cannot read: ") + std::strerror(errno));
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
        if (bytes.size() > limit)
            return fail("is larger than the " + std::to_string(limit) + " bytes allowed");
    }
    if (!stdio) ::close(fd);
    return bytes;
}

namespace {

bool write_all(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Anything that is not a regular file (a terminal, a pipe, /dev/null) is written in place:
// renaming over it would replace the device node instead of writing to it.
bool write_in_place(const char* command, const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) {
        report(command, "cannot open " + path + ": " + std::strerror(errno));
        return false;
    }
    const bool ok = write_all(fd, bytes);
    const int saved = errno;
    ::close(fd);
    if (!ok) report(command, "cannot write " + path + ": " + std::strerror(saved));
    return ok;
}

}  // namespace

bool write_output(const char* command, const std::string& path, const std::string& bytes) {
    if (is_stdio(path)) {
        std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        std::cout.flush();
        if (!std::cout) {
            report(command, "cannot write standard output");
            return false;
        }
        return true;
    }
    // Through a link to the file it names, so the link stays a link.
    std::string target = path;
    std::error_code ec;
    if (std::filesystem::is_symlink(path, ec)) {
        const auto resolved = std::filesystem::weakly_canonical(path, ec);
        if (!ec) target = resolved.string();
    }
    struct stat st {};
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) {
        report(command, "cannot write " + path + ": is a directory, not a file");
        return false;
    }
    if (exists && !S_ISREG(st.st_mode)) return write_in_place(command, target, bytes);

    // The whole output goes to a new file beside the old one, which it then replaces in one
    // rename: a run that fails part-way (a full disk) leaves the old content as it was.
    const std::filesystem::path out(target);
    std::string temp =
        (out.parent_path() / ("." + out.filename().string() + ".partial-XXXXXX")).string();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        report(command, "cannot create " + path + ": " + std::strerror(errno));
        return false;
    }
    mode_t mode = 0;
    if (exists) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    bool ok = ::fchmod(fd, mode) == 0 && write_all(fd, bytes) && ::fsync(fd) == 0;
    int saved = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        saved = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        report(command, "cannot write " + path + ": " + std::strerror(saved));
    }
    return ok;
}

void report(const char* command, const std::string& what) {
    std::cerr << "adconfig " << command << ": " << what << '\n';
}

}  // namespace adconfig
