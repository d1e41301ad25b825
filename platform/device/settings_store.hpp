#pragma once
// Key-value preferences that survive the process being killed at any instant. Each key holds
// either a 32-bit integer or a text; asking for the other kind yields the caller's default.
//
// Memory is the truth for the run: every read sees every write at once. The file follows in
// commit(), which the frame loop calls once at the end of each frame, so all writes of one
// frame (a level's cash and its unlock) reach the disk in one transaction or not at all, and
// a frame pays for at most one disk sync. When the disk refuses a commit (read-only file, full
// disk), the values stay in memory, the failure is logged once, and the disk is tried again a
// few seconds of frames later and by save(); a retry writes the whole store, so the file ends
// up equal to memory however it was left.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace device {

class SettingsStore {
  public:
    // Commits between two tries of a disk that refused a commit: about five seconds of frames.
    static constexpr int kCommitsBetweenRetries = 300;

    // Path of the database file, or ":memory:" for a store that lives only as long as the
    // object. A missing folder is created. A file that is not a usable store is renamed to
    // "<name>.corrupt" (or "<name>.corrupt-2", "-3", ... when earlier copies are kept) and the
    // store starts empty; if the file cannot be opened at all the store keeps working in
    // memory for the run. Both cases are logged. Pending changes are committed on destruction.
    explicit SettingsStore(std::filesystem::path path = ":memory:");
    ~SettingsStore();
    SettingsStore(SettingsStore&&) noexcept;
    SettingsStore& operator=(SettingsStore&&) noexcept;
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    int32_t get_int(std::string_view key, int32_t def = 0) const;
    void set_int(std::string_view key, int32_t value);
    std::string get_string(std::string_view key, std::string_view def = "") const;
    void set_string(std::string_view key, std::string_view value);
    bool has_key(std::string_view key) const;
    void delete_key(std::string_view key);
    void delete_all();

    // Writes the changes since the last commit to the file in one transaction. While the
    // disk is refusing writes, only every kCommitsBetweenRetries-th call tries it.
    void commit();
    // Commits now (a refusing disk is tried at once) and folds the write-ahead log back into
    // the main file. For moments the game must be on disk before going on, such as shutdown.
    void save();
    // True while changes wait for the disk: before the frame's commit, or while it refuses.
    bool unsaved() const;

    // Every key with its value: integers as JSON numbers, texts as JSON strings.
    nlohmann::json dump() const;

    // False when the store fell back to memory although a file was asked for.
    bool persistent() const;
    const std::filesystem::path& path() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace device
