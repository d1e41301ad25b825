#pragma once
// Key-value preferences that survive the process being killed at any instant. Each key holds
// either a 32-bit integer or a text; asking for the other kind yields the caller's default.
// Every write is committed before the call returns, so save() is only a housekeeping hint.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace device {

class SettingsStore {
  public:
    // Path of the database file, or ":memory:" for a store that lives only as long as the
    // object. A missing folder is created. A file that is not a usable store is renamed to
    // "<name>.corrupt" and the store starts empty; if the file cannot be opened at all the
    // store keeps working in memory. Both cases are logged.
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
    void save();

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
