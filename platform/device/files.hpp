#pragma once
// The two folders an installed game sees: the packaged assets it shipped with (read-only) and
// its persistent data folder. Writes replace a file atomically, so a crash leaves either the
// old or the new content under the final name, never a mix.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace device {

// $XDG_DATA_HOME/adgame when that is an absolute path, else $HOME/.local/share/adgame, else
// a folder under the system's temporary directory.
std::filesystem::path default_data_dir();

// A file write done away from the frame loop; its outcome becomes visible in
// FileSystem::poll(), on the loop, the way a web request's does.
class FileWrite {
  public:
    const std::filesystem::path& path() const { return path_; }
    bool done() const { return done_; }
    bool ok() const { return done_ && error_.empty(); }
    const std::string& error() const { return error_; }  // empty when ok

  private:
    friend class FileSystem;
    explicit FileWrite(std::filesystem::path path) : path_(std::move(path)) {}

    std::filesystem::path path_;
    bool done_ = false;
    std::string error_;
};

class FileSystem {
  public:
    // An empty data_dir means default_data_dir(). Neither folder is created here; the data
    // folder appears with the first write into it.
    explicit FileSystem(std::filesystem::path assets_dir, std::filesystem::path data_dir = {});
    // Finishes the background writes still queued (nothing handed over is lost), then stops.
    ~FileSystem();
    FileSystem(FileSystem&&) noexcept;
    FileSystem& operator=(FileSystem&&) noexcept;

    const std::filesystem::path& assets_dir() const { return assets_; }
    const std::filesystem::path& data_dir() const { return data_; }
    std::filesystem::path asset_path(std::string_view relative) const;
    std::filesystem::path data_path(std::string_view relative) const;

    // Relative paths below are taken relative to the data folder.
    bool exists(const std::filesystem::path& path) const;
    std::optional<std::string> read_text(const std::filesystem::path& path) const;
    std::optional<std::vector<uint8_t>> read_bytes(const std::filesystem::path& path) const;

    // Refused (false, and a log line) inside the assets folder; missing folders are created.
    bool write_bytes(const std::filesystem::path& path, std::span<const uint8_t> data);
    bool write_text(const std::filesystem::path& path, std::string_view text);
    bool remove(const std::filesystem::path& path);

    // Like write_bytes, but the write and its disk syncs happen on a worker thread so they never
    // hold up a frame. Queued writes are done one at a time, in order. The result, and the log
    // line of a failure, arrive in poll(); a refused path is done (failed) at once.
    std::shared_ptr<FileWrite> write_bytes_async(const std::filesystem::path& path,
                                                 std::vector<uint8_t> data);
    // Hands over finished background writes; the frame loop calls it once a frame.
    void poll();
    // Blocks until every queued background write is done; poll() still hands them over.
    void wait_for_writes();
    std::size_t writes_pending() const;  // queued or not yet handed over

    // Free space kept for what matters more than a cache (the player's progress): a cache file
    // that would leave less than this free on the data folder's disk is not written.
    static constexpr std::uintmax_t kCacheReserveBytes = 8u << 20;
    // True when `bytes` more can be cached and the reserve still be free. A disk whose free
    // space cannot be read counts as having none to spare.
    bool room_for_cache(std::uintmax_t bytes) const;
    // Replaces how free space is learnt (bytes free on the disk that holds the folder given);
    // for tests, which cannot fill a real disk.
    using FreeSpaceQuery =
        std::function<std::optional<std::uintmax_t>(const std::filesystem::path&)>;
    void set_free_space_query(FreeSpaceQuery query) { free_space_ = std::move(query); }

    // True when path, with symbolic links and ".." resolved, lies inside the assets folder.
    bool inside_assets(const std::filesystem::path& path) const;

  private:
    std::filesystem::path resolve(const std::filesystem::path& path) const;
    bool refused(const std::filesystem::path& target, const char* what) const;

    struct Writer;
    std::filesystem::path assets_;
    std::filesystem::path data_;
    std::unique_ptr<Writer> writer_;                     // started with the first background write
    std::vector<std::shared_ptr<FileWrite>> in_flight_;  // in queue order
    FreeSpaceQuery free_space_;                          // empty: the file system's own answer
};

// True when target (after weakly_canonical) is folder itself or lies below it.
bool path_inside(const std::filesystem::path& target, const std::filesystem::path& folder);

}  // namespace device
