/*
 * Stores each SDK call as a fixed-size record plus argument text in shared buffers, and builds
 * strings from it only for readers. A write turns both names into ids, through an address cache
 * first and the hashed name table second, then appends the record and after it the arguments. That
 * order matters, because the record takes the current end of args_ as its first argument. Readers
 * look names up without adding them. Names, index and cache outlive clear(), so an id never
 * changes its meaning.
 */
#include "platform/sdk/journal.hpp"

#include <algorithm>
#include <cstring>

#include "platform/engine/world.hpp"

namespace sdk {

namespace {

// Needs eight readable bytes at p; memcpy makes the read valid for text at an unaligned address.
std::uint64_t load8(const char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// A quick hash for short names: the first and the last eight bytes and the length. Names
// that share all three only cost a second probe.
std::size_t name_hash(std::string_view s) {
    constexpr std::uint64_t k = 0x9E3779B97F4A7C15ull;
    std::uint64_t h = (s.size() + 1) * k;
    // From 8 to 15 bytes the two loads overlap: 12 bytes are read as 0-7 and 4-11. Shorter names
    // go byte by byte, since load8 would run past their end.
    if (s.size() >= 8) {
        h = (h ^ load8(s.data())) * k;
        h = (h ^ load8(s.data() + s.size() - 8)) * k;
    } else {
        for (char c : s) h = (h ^ static_cast<unsigned char>(c)) * k;
    }
    // Callers keep only the low bits, so the high ones, where multiplication mixes best, are
    // folded down into them.
    return static_cast<std::size_t>(h ^ (h >> 31));
}

}  // namespace

Journal::NameId Journal::find_name(std::string_view name) const {
    // With no table yet, size() - 1 would wrap round and the probe would read outside the vector.
    if (index_.empty()) return kNoName;
    // The table size is 64 doubled some number of times, so the mask works as a modulo. The probe
    // ends because at least half the places are free.
    const std::size_t mask = index_.size() - 1;
    for (std::size_t i = name_hash(name) & mask;; i = (i + 1) & mask) {
        const NameId id = index_[i];
        if (id == kNoName || names_[id] == name) return id;
    }
}

Journal::NameId Journal::intern(StaticName static_name) {
    const std::string_view name = static_name.text();
    const auto where = reinterpret_cast<std::uintptr_t>(name.data()) ^ (name.size() << 48);
    // The top eight bits of the product choose one of 256 slots, and clearing the lowest bit gives
    // the first of its pair: 37 becomes 36, so the set is slots 36 and 37.
    CacheSlot* set =
        &cache_[((where * 0x9E3779B97F4A7C15ull) >> (64 - kCacheBits)) & ~std::size_t{1}];
    // The text behind a static name never changes, so the address and length identify it.
    if (set[0].data == name.data() && set[0].size == name.size()) return set[0].id;
    if (set[1].data == name.data() && set[1].size == name.size()) {
        std::swap(set[0], set[1]);  // the one used last in front
        return set[0].id;
    }
    const NameId id = add_name(name);
    // The entry in the second way is dropped. That loses no id: when its name comes back, add_name
    // finds it in the table.
    set[1] = set[0];
    set[0] = {name.data(), name.size(), id};
    return id;
}

Journal::NameId Journal::add_name(std::string_view name) {
    if (const NameId id = find_name(name); id != kNoName) return id;
    const auto id = static_cast<NameId>(names_.size());
    names_.emplace_back(name);
    // The new name is already counted here. The first one creates 64 places; 32 names fill half of
    // them, and the 33rd (66 > 64) doubles the table to 128. The loop then places the new name
    // with the others.
    if (2 * names_.size() > index_.size()) {
        // Grow, and place every name again.
        index_.assign(std::max(kMinTable, 2 * index_.size()), kNoName);
        for (NameId n = 0; n < names_.size(); ++n) place(n);
    } else {
        place(id);
    }
    return id;
}

// Expects an id that is not in the index yet, and a free place to end the probe; add_name ensures
// both.
void Journal::place(NameId id) {
    const std::size_t mask = index_.size() - 1;
    std::size_t i = name_hash(names_[id]) & mask;
    while (index_[i] != kNoName) i = (i + 1) & mask;
    index_[i] = id;
}

void Journal::begin_record(StaticName network, StaticName operation, std::size_t arg_count) {
    records_.push_back({intern(network), intern(operation),
                        static_cast<std::uint32_t>(args_.size()),
                        static_cast<std::uint32_t>(arg_count), world_.time().frame_count});
}

void Journal::add_arg(std::string_view arg) {
    args_.push_back(
        {static_cast<std::uint32_t>(chars_.size()), static_cast<std::uint32_t>(arg.size())});
    // Spans hold offsets, not pointers, because this append may move the whole buffer.
    chars_.append(arg);
}

void Journal::record(StaticName network, StaticName operation,
                     std::initializer_list<std::string_view> args) {
    begin_record(network, operation, args.size());
    for (std::string_view a : args) add_arg(a);
}

void Journal::record(StaticName network, StaticName operation,
                     const std::vector<std::string>& args) {
    begin_record(network, operation, args.size());
    for (const std::string& a : args) add_arg(a);
}

void Journal::record_views(StaticName network, StaticName operation,
                           std::span<const std::string_view> args) {
    begin_record(network, operation, args.size());
    for (std::string_view a : args) add_arg(a);
}

JournalEntry Journal::materialize(const Record& r) const {
    JournalEntry e;
    e.network = names_[r.network];
    e.operation = names_[r.operation];
    e.args.reserve(r.arg_count);
    for (std::uint32_t i = 0; i < r.arg_count; ++i) {
        const ArgSpan& a = args_[r.first_arg + i];
        e.args.emplace_back(chars_, a.offset, a.size);
    }
    e.frame = r.frame;
    return e;
}

const std::vector<JournalEntry>& Journal::entries() const {
    // view_.size() is the number of records already converted: with 5 records and 3 entries, only
    // records 3 and 4 are built. The caller gets a reference to view_ itself, so pointers to its
    // entries can dangle after a later call extends it.
    for (std::size_t i = view_.size(); i < records_.size(); ++i)
        view_.push_back(materialize(records_[i]));
    return view_;
}

std::vector<JournalEntry> Journal::for_network(std::string_view network) const {
    std::vector<JournalEntry> out;
    const NameId id = find_name(network);
    if (id == kNoName) return out;
    for (const Record& r : records_)
        if (r.network == id) out.push_back(materialize(r));
    return out;
}

std::size_t Journal::count(std::string_view network, std::string_view operation) const {
    const NameId n = find_name(network), op = find_name(operation);
    if (n == kNoName || op == kNoName) return 0;
    std::size_t c = 0;
    for (const Record& r : records_) c += r.network == n && r.operation == op;
    return c;
}

void Journal::clear() {
    // The buffers keep their capacity: a long run that clears now and then stops allocating.
    records_.clear();
    // These go together with the records: records index args_, spans index chars_, and the size of
    // view_ tells entries() where to resume.
    args_.clear();
    chars_.clear();
    view_.clear();
}

}  // namespace sdk
