#include "platform/sdk/journal.hpp"

#include <algorithm>

#include "platform/engine/world.hpp"

namespace sdk {

void Journal::record(std::string network, std::string operation, std::vector<std::string> args) {
    entries_.push_back({std::move(network), std::move(operation), std::move(args), world_.time().frame_count});
}

std::vector<JournalEntry> Journal::for_network(std::string_view network) const {
    std::vector<JournalEntry> out;
    for (auto& e : entries_)
        if (e.network == network) out.push_back(e);
    return out;
}

std::size_t Journal::count(std::string_view network, std::string_view operation) const {
    return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(), [&](const JournalEntry& e) {
        return e.network == network && e.operation == operation;
    }));
}

}  // namespace sdk
