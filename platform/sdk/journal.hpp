#pragma once
// Every call into a simulated SDK is written here: which network, which operation, its
// arguments and the frame. Tests, the runner and a debug overlay read it back.
//
// Writing happens on every SDK call, reading only in tests, scenarios and the overlay, so
// the two sides are stored differently. A call is written as a small fixed record: network
// and operation as ids into the journal's own name table (a few dozen names, interned once),
// arguments as spans of one shared character buffer, so writing allocates nothing once the
// buffers have grown. Readers get the familiar JournalEntry values, built from the records
// the first time they are asked for.

#include <cstdint>
#include <initializer_list>
#include <span>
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

    // The texts are copied: the caller's strings may go away right after the call.
    void record(std::string_view network, std::string_view operation, std::initializer_list<std::string_view> args = {});
    void record(std::string_view network, std::string_view operation, const std::vector<std::string>& args);
    // For callers that gather the arguments themselves (the journal copies them).
    void record_views(std::string_view network, std::string_view operation, std::span<const std::string_view> args);

    // Every entry so far, oldest first. Entries recorded later show in the next call, not in
    // a vector obtained before them.
    const std::vector<JournalEntry>& entries() const;
    std::vector<JournalEntry> for_network(std::string_view network) const;
    std::size_t count(std::string_view network, std::string_view operation) const;
    std::size_t size() const { return records_.size(); }
    void clear();

private:
    using NameId = std::uint32_t;
    static constexpr NameId kNoName = ~NameId{0};

    struct Record {
        NameId network;
        NameId operation;
        std::uint32_t first_arg;  // index into args_
        std::uint32_t arg_count;
        std::uint64_t frame;
    };
    struct ArgSpan {
        std::uint32_t offset;  // into chars_
        std::uint32_t size;
    };
    static constexpr std::size_t kMinTable = 64;
    // In front of the table, a cache keyed by where the caller's text lives: nearly every
    // name is a string literal, so the same address comes back call after call and the id is
    // found without hashing. A hit is confirmed by comparing the text, so a reused buffer
    // can never give a wrong id.
    struct CacheSlot {
        const char* data = nullptr;
        std::uint32_t size = 0;
        NameId id = kNoName;
    };
    static constexpr std::size_t kCacheBits = 8;

    NameId intern(std::string_view name);
    NameId add_name(std::string_view name);  // found in the table, or added to it
    NameId find_name(std::string_view name) const;  // kNoName when never recorded
    void place(NameId id);
    void begin_record(std::string_view network, std::string_view operation, std::size_t arg_count);
    void add_arg(std::string_view arg);
    JournalEntry materialize(const Record& r) const;

    engine::World& world_;
    std::vector<Record> records_;
    std::vector<ArgSpan> args_;
    std::string chars_;
    // The name table: every distinct network and operation name once, and an open-addressing
    // index over it (ids, kNoName for a free place) that stays at most half full.
    std::vector<std::string> names_;
    std::vector<NameId> index_;
    CacheSlot cache_[std::size_t{1} << kCacheBits];
    // The reader's view, extended on demand up to the newest record.
    mutable std::vector<JournalEntry> view_;
};

}  // namespace sdk
