#pragma once
// What mediation knows of the networks: for each order token and ad kind, how to ask that
// network's adapter whether an ad is ready, to show it and to load one. Each network fills its
// own rows when its types are registered, so the mediation controller names no adapter and a
// new network is one more folder under ads/networks/.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/engine/per_world.hpp"

namespace ads {

enum class AdKind { Interstitial, Video };

// The adapter is looked up in the world each time: a missing adapter is simply not ready.
struct AdKindHooks {
    bool (*ready)(engine::World&) = nullptr;
    void (*show)(engine::World&) = nullptr;
    void (*load)(engine::World&) = nullptr;  // null: the network loads on its own
};

class NetworkTable {
  public:
    static NetworkTable& global();

    // Adds or replaces the row of a token for one ad kind (registration is idempotent).
    void add(std::string_view token, AdKind kind, AdKindHooks hooks);
    // Null for a token no network registered for that kind: it is skipped like a network
    // that is not ready.
    const AdKindHooks* find(std::string_view token, AdKind kind) const;

    // Shows the network's ad when it is ready (true); otherwise asks it to load (false).
    bool show(std::string_view token, AdKind kind, engine::World& world) const;

  private:
    struct Row {
        std::string token;
        AdKindHooks hooks[2];
        bool has[2] = {false, false};
    };
    // Every walk looks up each token of its order, so rows are grouped by token length and
    // told apart by their first eight bytes compared as one integer: a lookup scans a packed
    // array of one to four heads, and tokens of up to eight characters (all of today's) need
    // no string comparison. Longer tokens share the last group and compare in full.
    struct Group {
        std::vector<std::uint64_t> heads;
        std::vector<Row> rows;
    };
    static constexpr std::size_t kGroups = 16;
    const Row* find_row(std::string_view token) const;
    Group groups_[kGroups];
};

// The hooks of an adapter reached through its class-wide `instance`: `Ready` is a flag or a
// question of the adapter, `Show` and `Load` are its operations (no `Load`: nothing to ask).
template <class Adapter, auto Ready, auto Show, auto Load = nullptr>
AdKindHooks adapter_hooks() {
    AdKindHooks h;
    h.ready = [](engine::World& w) {
        Adapter* a = Adapter::instance.in(w);
        return a && static_cast<bool>(std::invoke(Ready, *a));
    };
    h.show = [](engine::World& w) {
        if (Adapter* a = Adapter::instance.in(w)) std::invoke(Show, *a);
    };
    if constexpr (!std::is_null_pointer_v<decltype(Load)>)
        h.load = [](engine::World& w) {
            if (Adapter* a = Adapter::instance.in(w)) std::invoke(Load, *a);
        };
    return h;
}

}  // namespace ads
