#pragma once
// Every call into a simulated SDK is written here: which network, which operation, its
// arguments and the frame. Tests, the runner and a debug overlay read it back.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class World;
}

namespace sdk {

struct JournalEntry {
    std::string network;    // "admob", "flurry", ...
    std::string operation;  // "startSession", "loadInterstitial", ...
    std::vector<std::string> args;
    std::uint64_t frame = 0;
};

// Per-world service: world.service<sdk::Journal>().
class Journal {
public:
    explicit Journal(engine::World& world) : world_(world) {}

    void record(std::string network, std::string operation, std::vector<std::string> args = {});
    const std::vector<JournalEntry>& entries() const { return entries_; }
    std::vector<JournalEntry> for_network(std::string_view network) const;
    std::size_t count(std::string_view network, std::string_view operation) const;
    void clear() { entries_.clear(); }

private:
    engine::World& world_;
    std::vector<JournalEntry> entries_;
};

}  // namespace sdk
