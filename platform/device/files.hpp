#pragma once
// The two folders an installed game sees: the packaged assets it shipped with (read-only) and
// its persistent data folder. Writes replace a file atomically, so a crash leaves either the
// old or the new content under the final name, never a mix.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace device {

// $XDG_DATA_HOME/adgame when that is an absolute path, else $HOME/.local/share/adgame, else
// a folder under the system's temporary directory.
std::filesystem::path default_data_dir();

class FileSystem {
  public:
    // An empty data_dir means default_data_dir(). Neither folder is created here; the data
    // folder appears with the first write into it.
    explicit FileSystem(std::filesystem::path assets_dir, std::filesystem::path data_dir = {});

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

    // True when path, with symbolic links and ".." resolved, lies inside the assets folder.
    bool inside_assets(const std::filesystem::path& path) const;

  private:
    std::filesystem::path resolve(const std::filesystem::path& path) const;

    std::filesystem::path assets_;
    std::filesystem::path data_;
};

// True when target (after weakly_canonical) is folder itself or lies below it.
bool path_inside(const std::filesystem::path& target, const std::filesystem::path& folder);

}  // namespace device
