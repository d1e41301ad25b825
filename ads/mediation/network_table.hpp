#pragma once
// What mediation knows of the networks: for each order token and ad kind, how to ask that
// network's adapter whether an ad is ready, to show it and to load one; each network's place
// in the top-banner chain; the network that stands in when an interstitial order finds
// nothing; the one that serves the medium rectangle; and the parts that live on the
// ads-caller object. Each network fills its own rows when its types are registered, so
// mediation names no adapter, a new network is one more folder under ads/networks/ and a
// network left out of the build simply has no rows.

#include <cstdint>
#include <functional>
#include <memory>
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

// One link of the top-banner chain. The slot holds one banner: the first link is asked
// first, a link that cannot fill hands the slot on to the next one, and a link that fills
// hides the others it could be shown beside.
struct BannerLinkHooks {
    bool (*present)(engine::World&) = nullptr;  // the network's adapter is live
    bool (*holds)(engine::World&) = nullptr;    // its banner is up (it holds the slot)
    void (*load)(engine::World&) = nullptr;     // asks for a banner (or shows a loaded one)
    void (*hide)(engine::World&) = nullptr;
    // Hidden when the slot is cleared for a full-screen house ad. A link whose banner is only
    // ever shown by its own load call keeps it out of the clearing.
    bool clears_with_slot = true;
};

// The interstitial fallback after the house ad, and the rewarded load asked when the rewarded
// order finds nothing.
struct FallbackHooks {
    bool (*ready)(engine::World&) = nullptr;
    void (*show)(engine::World&) = nullptr;
    void (*reload)(engine::World&) = nullptr;      // rearms its retries and asks again
    void (*load_video)(engine::World&) = nullptr;  // null: no rewarded stand-in
    void (*splash)(engine::World&) = nullptr;      // the start-up splash, if it has one
};

// The medium rectangle that a native panel falls back to.
struct RectangleHooks {
    bool (*ready)(engine::World&) = nullptr;
    void (*show)(engine::World&) = nullptr;
    void (*hide)(engine::World&) = nullptr;
    void (*request)(engine::World&) = nullptr;
};

// State a network keeps on the ads-caller object, made and run by the caller in its own
// lifecycle (so it starts in the caller's place in the start order and goes with it).
class CallerPart {
  public:
    virtual ~CallerPart() = default;
    virtual void awake() {}
    virtual void start() {}
    // The loading chain's first request after the configuration arrived.
    virtual void first_request() {}
};
using CallerPartFactory = std::unique_ptr<CallerPart> (*)(engine::Component& caller);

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

    // ---- top-banner chain (ordered by place; a token missing from it does nothing) ----
    void add_banner_link(std::string_view token, int place, BannerLinkHooks hooks);
    bool banner_present(engine::World& world, std::string_view token) const;
    bool banner_held(engine::World& world, std::string_view token) const;
    void load_banner(engine::World& world, std::string_view token) const;
    void hide_banner(engine::World& world, std::string_view token) const;
    // The first link's adapter is live.
    bool banner_chain_present(engine::World& world) const;
    // Asks the first link for its banner unless it already holds the slot.
    void load_first_banner(engine::World& world) const;
    // A link before this one holds the slot.
    bool banner_held_above(engine::World& world, std::string_view token) const;
    // A link could not fill: the next link loads, unless a link before the failing one holds
    // the slot (the failure answers a load made before that banner came up).
    void pass_banner_on(engine::World& world, std::string_view token) const;
    // Hides every link that clears with the slot, in chain order.
    void clear_banner_slot(engine::World& world) const;

    void set_fallback(FallbackHooks hooks) { fallback_ = hooks; }
    const FallbackHooks& fallback() const { return fallback_; }
    void set_rectangle(RectangleHooks hooks) { rectangle_ = hooks; }
    const RectangleHooks& rectangle() const { return rectangle_; }

    // Idempotent: a factory already listed is not added twice.
    void add_caller_part(CallerPartFactory factory);
    const std::vector<CallerPartFactory>& caller_parts() const { return caller_parts_; }

  private:
    struct BannerLink {
        std::string token;
        int place = 0;
        BannerLinkHooks hooks;
    };
    const BannerLink* find_link(std::string_view token) const;
    std::vector<BannerLink> banner_chain_;
    FallbackHooks fallback_;
    RectangleHooks rectangle_;
    std::vector<CallerPartFactory> caller_parts_;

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

// Hook bodies for an adapter reached through its class-wide `instance`: live at all, live and
// `Test` holds (a flag or a question of the adapter), or an operation run when live.
template <class Adapter>
bool adapter_live(engine::World& w) {
    return Adapter::instance.in(w) != nullptr;
}
template <class Adapter, auto Test>
bool adapter_says(engine::World& w) {
    Adapter* a = Adapter::instance.in(w);
    return a && static_cast<bool>(std::invoke(Test, *a));
}
template <class Adapter, auto Call>
void on_adapter(engine::World& w) {
    if (Adapter* a = Adapter::instance.in(w)) std::invoke(Call, *a);
}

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
