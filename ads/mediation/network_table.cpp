/*
 * Keeps one row per order token and answers mediation from it. Registration and lookup share one
 * search, find_row(), so a token added again lands in its existing row. show() builds on find(): a
 * ready network is shown, and one that is not ready is asked to load, if it can, for a later
 * attempt.
 */
#include "ads/mediation/network_table.hpp"

#include <cstring>

namespace ads {

NetworkTable& NetworkTable::global() {
    static NetworkTable table;
    return table;
}

namespace {

// Lengths 0 to 14 have a group each and longer tokens share group 15: "fb" goes to group 2, a
// 20-character token to group 15.
std::size_t group_of(std::size_t size, std::size_t groups) {
    return size < groups ? size : groups - 1;
}

// Unused bytes stay zero. Tokens of up to eight characters meet only others of their own length,
// so this padding cannot make two different ones look equal.
std::uint64_t head_of(std::string_view token) {
    std::uint64_t head = 0;
    // Fixed-size copies, so each is a load or two rather than a call.
    switch (token.size()) {
        case 0:
            break;
        case 1:
            std::memcpy(&head, token.data(), 1);
            break;
        case 2:
            std::memcpy(&head, token.data(), 2);
            break;
        case 3:
            std::memcpy(&head, token.data(), 3);
            break;
        case 4:
            std::memcpy(&head, token.data(), 4);
            break;
        case 5:
            std::memcpy(&head, token.data(), 5);
            break;
        case 6:
            std::memcpy(&head, token.data(), 6);
            break;
        case 7:
            std::memcpy(&head, token.data(), 7);
            break;
        default:
            std::memcpy(&head, token.data(), 8);
            break;
    }
    return head;
}

}  // namespace

// The result points into the group's vector, so adding a row to that group later may invalidate
// it.
const NetworkTable::Row* NetworkTable::find_row(std::string_view token) const {
    const std::uint64_t head = head_of(token);
    const Group& group = groups_[group_of(token.size(), kGroups)];
    for (std::size_t i = 0; i < group.heads.size(); ++i)
        if (group.heads[i] == head && (token.size() <= sizeof head || group.rows[i].token == token))
            return &group.rows[i];
    return nullptr;
}

void NetworkTable::add(std::string_view token, AdKind kind, AdKindHooks hooks) {
    const auto k = static_cast<std::size_t>(kind);
    // This table is not const here, so neither is the row found in it.
    Row* row = const_cast<Row*>(find_row(token));
    if (!row) {
        Group& group = groups_[group_of(token.size(), kGroups)];
        // heads and rows must grow together: find_row() uses an index found in one to read the
        // other.
        group.heads.push_back(head_of(token));
        row = &group.rows.emplace_back();
        row->token = std::string(token);
    }
    row->hooks[k] = hooks;
    row->has[k] = true;
}

const AdKindHooks* NetworkTable::find(std::string_view token, AdKind kind) const {
    const Row* row = find_row(token);
    const auto k = static_cast<std::size_t>(kind);
    return row && row->has[k] ? &row->hooks[k] : nullptr;
}

bool NetworkTable::show(std::string_view token, AdKind kind, engine::World& world) const {
    const AdKindHooks* hooks = find(token, kind);
    if (!hooks) return false;
    // ready and show are called unchecked, so a registration must supply both; only load may be
    // null.
    if (hooks->ready(world)) {
        hooks->show(world);
        return true;
    }
    if (hooks->load) hooks->load(world);
    return false;
}

}  // namespace ads
