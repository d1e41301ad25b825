/*
 * Resolves the game's paths, reads files whole and replaces them through a temporary file and a
 * rename. Direct writes run on the calling thread, while background writes go through a queue to a
 * single worker, started on first need. The worker touches only its own jobs; the shared request
 * objects are changed on the owner's thread, in poll(). That split is why requests carry no lock,
 * and why the calls that queue and poll must stay on one thread.
 */
#include "platform/device/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/device/log.hpp"

namespace device {

namespace fs = std::filesystem;

namespace {

std::string errno_text(int err) {
    return std::strerror(err);
}

// Closes a descriptor on every way out of a function.
class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

  private:
    int fd_;
};

// A single write may take only part of the data, so the loop moves on by what was accepted: of 100
// bytes with 60 taken, the next call offers the last 40. An interrupted call is simply repeated.
// On false, errno still holds the reason for the caller.
bool write_all(int fd, const uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// A missing file gives nullopt without a log line, since absence is an ordinary answer; other
// failures are logged. An empty file gives an empty vector, which is not the same as nullopt.
std::optional<std::vector<uint8_t>> read_file(const fs::path& path) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno != ENOENT && errno != ENOTDIR)
            log("files: could not read " + path.string() + ": " + errno_text(errno));
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) == 0 && !S_ISREG(st.st_mode)) {
        log("files: could not read " + path.string() + ": not a regular file");
        return std::nullopt;
    }
    std::vector<uint8_t> out;
    // The reported size only saves reallocations. The loop reads until the end of the file, so one
    // that grows or shrinks meanwhile is still read correctly.
    if (st.st_size > 0) out.reserve(static_cast<std::size_t>(st.st_size));
    uint8_t buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            log("files: could not read " + path.string() + ": " + errno_text(errno));
            return std::nullopt;
        }
        if (n == 0) break;
        out.insert(out.end(), buffer, buffer + n);
    }
    return out;
}

// Writes into a fresh file next to the target and renames it over the target: rename is
// atomic within a folder, and the fsyncs order the data before the name change on disk.
// Returns what went wrong, empty on success. Safe on any thread; it logs nothing itself.
std::string write_atomic(const fs::path& target, std::span<const uint8_t> data) {
    // Atomic because the worker and the owner's thread can both be writing. Together with the
    // process id it gives each write its own temporary name, and O_EXCL refuses a name that
    // already exists.
    static std::atomic<unsigned> counter{0};
    const fs::path dir = target.parent_path();
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return "could not create " + dir.string() + ": " + ec.message();
    const fs::path temp = dir / ("." + target.filename().string() + ".tmp-" +
                                 std::to_string(::getpid()) + "-" + std::to_string(++counter));
    auto fail = [&](const char* step, int err) {
        ::unlink(temp.c_str());
        return "could not write " + target.string() + " (" + step + "): " + errno_text(err);
    };
    Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (fd.get() < 0) return fail("create", errno);
    if (!write_all(fd.get(), data.data(), data.size())) return fail("write", errno);
    if (::fsync(fd.get()) != 0) return fail("sync", errno);
    // Closed by hand because close can report a late write error. release() gives up the
    // descriptor first, so the destructor does not close it a second time.
    if (::close(fd.release()) != 0) return fail("close", errno);
    if (::rename(temp.c_str(), target.c_str()) != 0) return fail("rename", errno);
    Fd folder(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // The new content is already in place under its final name here, so a failure to sync the
    // folder is not reported as a failed write.
    if (folder.get() >= 0) ::fsync(folder.get());
    return {};
}

}  // namespace

bool path_inside(const fs::path& target, const fs::path& folder) {
    if (folder.empty() || target.empty()) return false;
    std::error_code ec;
    const fs::path t = fs::weakly_canonical(fs::absolute(target, ec), ec);
    if (ec) return false;
    const fs::path f = fs::weakly_canonical(fs::absolute(folder, ec), ec);
    if (ec) return false;
    // With folder /a, the target /a/b gives "b" and /a itself gives ".", both inside; /ab gives
    // "../ab" and is outside. Comparing whole path parts avoids the false match a plain text
    // prefix would give.
    const fs::path rel = t.lexically_relative(f);
    return !rel.empty() && *rel.begin() != "..";
}

fs::path default_data_dir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg && fs::path(xdg).is_absolute()) return fs::path(xdg) / "adgame";
    const char* home = std::getenv("HOME");
    if (home && *home) return fs::path(home) / ".local" / "share" / "adgame";
    std::error_code ec;
    fs::path tmp = fs::temp_directory_path(ec);
    return (ec ? fs::path("/tmp") : tmp) / "adgame-data";
}

// One worker thread doing background writes in queue order. Finished jobs wait in
// `finished` until the owner's poll() hands them over on its own thread.
struct FileSystem::Writer {
    struct Job {
        fs::path target;
        std::vector<uint8_t> data;
        std::string error;
    };
    std::mutex mutex;
    // `wake` tells the worker of new jobs or of stopping; `idle` tells wait_for_writes() that a
    // job has ended.
    std::condition_variable wake, idle;
    std::deque<Job> queue, finished;
    // Covers the job being written, which at that moment is in neither queue.
    bool busy = false;
    bool stopping = false;
    std::thread thread{[this] { run(); }};  // last: starts once the rest exists

    // The flag is set under the mutex so the worker cannot miss it between testing its condition
    // and going to sleep. The join then lasts until the queue has been written out.
    ~Writer() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        thread.join();
    }

    void run() {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return stopping || !queue.empty(); });
            if (queue.empty()) return;  // stopping, and everything queued is written
            Job job = std::move(queue.front());
            queue.pop_front();
            busy = true;
            // The disk work runs unlocked, so queueing and polling never wait for a sync.
            lock.unlock();
            job.error = write_atomic(job.target, job.data);
            // Frees the content now; a finished job waiting for poll() needs only its outcome.
            job.data = {};
            lock.lock();
            busy = false;
            finished.push_back(std::move(job));
            idle.notify_all();
        }
    }
};

FileSystem::FileSystem(fs::path assets_dir, fs::path data_dir)
    : assets_(std::move(assets_dir)),
      data_(data_dir.empty() ? default_data_dir() : std::move(data_dir)) {}

// Defaulted here, where Writer is a complete type, as unique_ptr needs in order to delete it.
// Moving is harmless to a running worker, because its Writer stays at the same heap address.
FileSystem::~FileSystem() = default;
FileSystem::FileSystem(FileSystem&&) noexcept = default;
FileSystem& FileSystem::operator=(FileSystem&&) noexcept = default;

fs::path FileSystem::asset_path(std::string_view relative) const {
    return assets_ / relative;
}

fs::path FileSystem::data_path(std::string_view relative) const {
    return data_ / relative;
}

fs::path FileSystem::resolve(const fs::path& path) const {
    return path.is_absolute() ? path : data_ / path;
}

bool FileSystem::inside_assets(const fs::path& path) const {
    return path_inside(resolve(path), assets_);
}

bool FileSystem::exists(const fs::path& path) const {
    std::error_code ec;
    return fs::exists(resolve(path), ec);
}

std::optional<std::vector<uint8_t>> FileSystem::read_bytes(const fs::path& path) const {
    return read_file(resolve(path));
}

std::optional<std::string> FileSystem::read_text(const fs::path& path) const {
    auto bytes = read_file(resolve(path));
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

bool FileSystem::room_for_cache(std::uintmax_t bytes) const {
    std::optional<std::uintmax_t> free;
    if (free_space_) {
        free = free_space_(data_);
    } else {
        // The data folder may not exist yet; its nearest existing parent is on the same disk.
        std::error_code ec;
        fs::path probe = data_;
        // Climbs until a folder exists. The root is its own parent, which ends the loop, and a
        // relative path can run out to empty, which then stands for the current folder.
        while (!probe.empty() && !fs::exists(probe, ec) && probe != probe.parent_path())
            probe = probe.parent_path();
        const auto info = fs::space(probe.empty() ? fs::path(".") : probe, ec);
        if (!ec) free = info.available;
    }
    // Testing for enough space first keeps the unsigned subtraction from wrapping. With 10 MiB
    // free, 2 MiB leaves exactly the 8 MiB reserve and passes, while 3 MiB leaves 7 and does not.
    return free && *free >= bytes && *free - bytes >= kCacheReserveBytes;
}

bool FileSystem::refused(const fs::path& target, const char* what) const {
    if (!inside_assets(target)) return false;
    log(std::string("files: refused to ") + what + " " + target.string() +
        ": the packaged assets folder is read-only");
    return true;
}

bool FileSystem::write_bytes(const fs::path& path, std::span<const uint8_t> data) {
    const fs::path target = resolve(path);
    if (refused(target, "write")) return false;
    const std::string error = write_atomic(target, data);
    if (!error.empty()) log("files: " + error);
    return error.empty();
}

std::shared_ptr<FileWrite> FileSystem::write_bytes_async(const fs::path& path,
                                                         std::vector<uint8_t> data) {
    fs::path target = resolve(path);
    // make_shared cannot reach the private constructor; this class can, as a friend.
    auto request = std::shared_ptr<FileWrite>(new FileWrite(target));
    if (refused(target, "write")) {
        request->error_ = "inside the packaged assets folder";
        request->done_ = true;
        return request;
    }
    if (!writer_) {
        // If the thread cannot start, writer_ stays null, so the next background write tries
        // again. This request is finished on the spot and never enters in_flight_.
        try {
            writer_ = std::make_unique<Writer>();
        } catch (const std::system_error& e) {
            // No thread to be had: the write still happens, on this thread.
            log(std::string("files: no background writer (") + e.what() + "); writing at once");
            request->error_ = write_atomic(target, data);
            if (!request->error_.empty()) log("files: " + request->error_);
            request->done_ = true;
            return request;
        }
    }
    {
        std::lock_guard lock(writer_->mutex);
        writer_->queue.push_back({std::move(target), std::move(data), {}});
    }
    writer_->wake.notify_one();
    in_flight_.push_back(request);
    return request;
}

// Jobs carry no link to their requests; they are matched by position. One worker finishes in queue
// order, so the first finished job belongs to the front of in_flight_. A second worker, or a
// queued job without a request, would break the pairing.
void FileSystem::poll() {
    if (!writer_) return;
    std::deque<Writer::Job> finished;
    {
        std::lock_guard lock(writer_->mutex);
        // Taking the whole list in one swap keeps the lock short and leaves the logging outside
        // it.
        finished.swap(writer_->finished);
    }
    for (auto& job : finished) {
        auto request = std::move(in_flight_.front());
        in_flight_.erase(in_flight_.begin());
        if (!job.error.empty()) log("files: " + job.error);
        request->error_ = std::move(job.error);
        request->done_ = true;
    }
}

void FileSystem::wait_for_writes() {
    if (!writer_) return;
    std::unique_lock lock(writer_->mutex);
    writer_->idle.wait(lock, [&] { return writer_->queue.empty() && !writer_->busy; });
}

// Counts until poll() hands over: with three queued and two already on disk, it is still 3 before
// the poll and 1 after.
std::size_t FileSystem::writes_pending() const {
    return in_flight_.size();
}

bool FileSystem::write_text(const fs::path& path, std::string_view text) {
    return write_bytes(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

bool FileSystem::remove(const fs::path& path) {
    const fs::path target = resolve(path);
    if (refused(target, "delete")) return false;
    std::error_code ec;
    // Removing a file that is not there sets no error, so it counts as success.
    fs::remove(target, ec);
    if (ec) {
        log("files: could not delete " + target.string() + ": " + ec.message());
        return false;
    }
    return true;
}

}  // namespace device
