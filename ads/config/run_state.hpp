#pragma once

#include <cstdint>
#include <optional>
// What one run of the ad layer shares between its components: the order lists, the reward
// event, the start-up flag and handler, the link to the AdMob caller. It is a service of the
// world, so every world starts a fresh run and nothing needs resetting between runs. Each
// class keeps its own class-wide name for its part (ReaderXMLController::adorderhandler(),
// MainAdsManagerController::videocomplete(), Mainplayprefab::onetime, ...).

#include <functional>

#include "ads/config/order_lists.hpp"
#include "platform/engine/event.hpp"

namespace engine {
class World;
}

namespace ads {

class AdsCallerLink;
class ReaderXMLController;

// (sender, event arguments), both null when raised by the mediation controller.
using RewardEvent = engine::Event<const void*, const void*>;
using StartupHandler = std::function<void(ReaderXMLController&)>;

struct RunState {
    explicit RunState(engine::World&) : startup_interstitial(default_startup_interstitial()) {}

    AdOrderHandler orders;
    RewardEvent videocomplete;
    // True until the start-up object has first run in this run.
    bool onetime = true;
    AdsCallerLink* caller = nullptr;
    // Serves the start-up interstitial; a test may replace it for its own world.
    StartupHandler startup_interstitial;
    // The frame in which the house ad's scene was asked for: the scene opens only at the end of
    // that frame, and until then the house ad must already count as the full-screen ad that is
    // up (for the pacing and for a second request in the same frame).
    std::optional<std::uint64_t> house_ad_requested_frame;

    // What every new run starts with: set once by the network that serves the start-up
    // interstitial when its types are registered, the way component types are.
    static StartupHandler& default_startup_interstitial() {
        static StartupHandler handler;
        return handler;
    }
};

}  // namespace ads
