/*
 * Answers mediation's questions about each network from hooks the networks register. Ad hooks sit
 * in rows grouped by token length: add fills them, find_row locates them, and find and show build
 * on that lookup. The top-banner chain is a separate vector kept sorted by place, so asking which
 * link is first, above or next is a walk along it. Registration must come before the lookups that
 * rely on it, since an unknown token is simply passed over.
 */
#include "ads/mediation/network_table.hpp"

#include <algorithm>
#include <cstring>

namespace ads {

NetworkTable& NetworkTable::global() {
    static NetworkTable table;
    return table;
}

namespace {

// With 16 groups, lengths 0 to 14 each have a group of their own, while 15 and above share group
// 15.
std::size_t group_of(std::size_t size, std::size_t groups) {
    return size < groups ? size : groups - 1;
}

// Unused bytes stay zero, so equal tokens give equal heads. A token that itself ends in a zero
// byte could match a shorter one, but the two differ in length and so sit in different groups.
std::uint64_t head_of(std::string_view token) {
    std::uint64_t head = 0;
    // Fixed-size copies, so each is a load or two rather than a call.
    switch (token.size()) {
        // An empty view may carry a null pointer, which memcpy must not be given even for zero
        // bytes.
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

const NetworkTable::Row* NetworkTable::find_row(std::string_view token) const {
    const std::uint64_t head = head_of(token);
    const Group& group = groups_[group_of(token.size(), kGroups)];
    // One index names the same token in heads and rows. Up to eight bytes the head is the whole
    // token and the group has settled its length; a ten-byte token still needs the full
    // comparison.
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
        // Head and row are appended as a pair to keep their indexes aligned. Growing the vector
        // may move its rows, so a pointer from find must not be kept across a later add.
        Group& group = groups_[group_of(token.size(), kGroups)];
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

// Both ready and show are called unchecked, so every added row must supply them; load alone may be
// null. A call that asks for a load returns false, and showing that ad takes another call.
bool NetworkTable::show(std::string_view token, AdKind kind, engine::World& world) const {
    const AdKindHooks* hooks = find(token, kind);
    if (!hooks) return false;
    if (hooks->ready(world)) {
        hooks->show(world);
        return true;
    }
    if (hooks->load) hooks->load(world);
    return false;
}

// ---- top-banner chain -------------------------------------------------------------------------

void NetworkTable::add_banner_link(std::string_view token, int place, BannerLinkHooks hooks) {
    auto it = std::find_if(banner_chain_.begin(), banner_chain_.end(),
                           [token](const BannerLink& l) { return l.token == token; });
    if (it != banner_chain_.end()) banner_chain_.erase(it);
    // Searched only after the erase, which invalidates iterators. Going before the first larger
    // place puts 2 between 1 and 3, and a link with an equal place lands after those already
    // there.
    auto at = std::find_if(banner_chain_.begin(), banner_chain_.end(),
                           [place](const BannerLink& l) { return l.place > place; });
    banner_chain_.insert(at, BannerLink{std::string(token), place, hooks});
}

const NetworkTable::BannerLink* NetworkTable::find_link(std::string_view token) const {
    for (const BannerLink& l : banner_chain_)
        if (l.token == token) return &l;
    return nullptr;
}

bool NetworkTable::banner_present(engine::World& world, std::string_view token) const {
    const BannerLink* l = find_link(token);
    return l && l->hooks.present && l->hooks.present(world);
}

bool NetworkTable::banner_held(engine::World& world, std::string_view token) const {
    const BannerLink* l = find_link(token);
    return l && l->hooks.holds && l->hooks.holds(world);
}

void NetworkTable::load_banner(engine::World& world, std::string_view token) const {
    if (const BannerLink* l = find_link(token); l && l->hooks.load) l->hooks.load(world);
}

void NetworkTable::hide_banner(engine::World& world, std::string_view token) const {
    if (const BannerLink* l = find_link(token); l && l->hooks.hide) l->hooks.hide(world);
}

bool NetworkTable::banner_chain_present(engine::World& world) const {
    return !banner_chain_.empty() && banner_present(world, banner_chain_.front().token);
}

void NetworkTable::load_first_banner(engine::World& world) const {
    if (banner_chain_.empty()) return;
    const BannerLink& first = banner_chain_.front();
    if (!banner_present(world, first.token) || banner_held(world, first.token)) return;
    if (first.hooks.load) first.hooks.load(world);
}

// The walk stops at the token itself, so its own banner does not count. A token outside the chain
// is compared with every link, and a holder anywhere gives true.
bool NetworkTable::banner_held_above(engine::World& world, std::string_view token) const {
    for (const BannerLink& l : banner_chain_) {
        if (l.token == token) return false;
        if (l.hooks.holds && l.hooks.holds(world)) return true;
    }
    return false;
}

void NetworkTable::pass_banner_on(engine::World& world, std::string_view token) const {
    if (banner_held_above(world, token)) return;
    // Stopping one short of the end keeps i + 1 valid: when the last link fails, there is no one
    // left to ask.
    for (std::size_t i = 0; i + 1 < banner_chain_.size(); ++i)
        if (banner_chain_[i].token == token) {
            if (banner_chain_[i + 1].hooks.load) banner_chain_[i + 1].hooks.load(world);
            return;
        }
}

void NetworkTable::clear_banner_slot(engine::World& world) const {
    for (const BannerLink& l : banner_chain_)
        if (l.hooks.clears_with_slot && l.hooks.hide) l.hooks.hide(world);
}

void NetworkTable::add_caller_part(CallerPartFactory factory) {
    if (std::find(caller_parts_.begin(), caller_parts_.end(), factory) == caller_parts_.end())
        caller_parts_.push_back(factory);
}

}  // namespace ads
