#pragma once
// Every call into a simulated SDK is written here: which network, which operation, its
// arguments and the frame. Tests, the runner and a debug overlay read it back.
//
// Writing happens on every SDK call, reading only in tests, scenarios and the overlay, so
// the two sides are stored differently. A call is written as a small fixed record: network
// and operation as ids into the journal's own name table, arguments as spans of one shared
// character buffer, so writing allocates nothing once the buffers have grown. Readers get
// the familiar JournalEntry values, built from the records the first time they are asked for.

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

// A network or operation name fixed at compile time: a string literal, or a constexpr pointer
// to one. Its text never changes, so the journal can recognise it by its address alone,
// without reading it again on every call. Any other text fails to compile.
class StaticName {
  public:
    consteval StaticName(const char* text) : text_(text) {}  // NOLINT: converting on purpose
    constexpr std::string_view text() const { return text_; }

  private:
    std::string_view text_;
};

// Per-world service: world.service<sdk::Journal>().
class Journal {
  public:
    explicit Journal(engine::World& world) : world_(world) {}

    // The arguments are copied: the caller's strings may go away right after the call.
    void record(StaticName network, StaticName operation,
                std::initializer_list<std::string_view> args = {});
    void record(StaticName network, StaticName operation, const std::vector<std::string>& args);
    void record_views(StaticName network, StaticName operation,
                      std::span<const std::string_view> args);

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
    // Ids of names by the address of their text, two ways per set. Identical literals of
    // different files may sit at different addresses: each gets its own entry, same id.
    struct CacheSlot {
        const char* data = nullptr;
        std::size_t size = 0;
        NameId id = kNoName;
    };
    static constexpr std::size_t kCacheBits = 8;
    static constexpr std::size_t kMinTable = 64;

    NameId intern(StaticName name);
    NameId add_name(std::string_view name);         // found in the table, or added to it
    NameId find_name(std::string_view name) const;  // kNoName when never recorded
    void place(NameId id);
    void begin_record(StaticName network, StaticName operation, std::size_t arg_count);
    void add_arg(std::string_view arg);
    JournalEntry materialize(const Record& r) const;

    engine::World& world_;
    std::vector<Record> records_;
    std::vector<ArgSpan> args_;
    std::string chars_;
    // The name table: every distinct name once, and an open-addressing index over it (ids,
    // kNoName for a free place) that stays at most half full.
    std::vector<std::string> names_;
    std::vector<NameId> index_;
    CacheSlot cache_[std::size_t{1} << kCacheBits];
    // The reader's view, extended on demand up to the newest record.
    mutable std::vector<JournalEntry> view_;
};

}  // namespace sdk
