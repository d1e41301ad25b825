#pragma once
// Simulated ad network of the engine's vendor ("unityads" in the journal). It runs only where
// it is supported (Android); once initialised with a game id it loads every placement by
// itself, reloads a placement after each show and retries a failed load a little later. The
// app never asks it to load: it only asks whether a placement is ready.
//
// Placements are set up on the network's side: "video" (an interstitial video the user may
// skip) and "rewardedVideo".

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/sdk/ad_slot.hpp"

namespace engine {
class World;
}

namespace sdk::unity_ads {

inline constexpr const char* kInterstitialPlacement = "video";
inline constexpr const char* kRewardedPlacement = "rewardedVideo";

struct ShowParams {
    // Called exactly once per show, on the frame loop: Failed when nothing could be shown,
    // otherwise how the ad on screen ended. It may outlive its owner: capture a weak handle.
    std::function<void(ShowResult)> result_callback;
};

// Per-world service: world.service<sdk::unity_ads::UnityAds>() or unity_ads(world).
class UnityAds {
  public:
    static constexpr double retry_seconds = 5.0;

    explicit UnityAds(engine::World& world);
    ~UnityAds();
    UnityAds(const UnityAds&) = delete;
    UnityAds& operator=(const UnityAds&) = delete;

    bool is_supported();
    // Not supported, an empty game id, or already initialised: nothing starts loading.
    void initialize(const std::string& game_id, bool test_mode);
    bool is_ready(const std::string& placement_id);
    void show(const std::string& placement_id, ShowParams params = {});

    // Observers and network-side settings for tests and scenarios; not SDK calls, not
    // journalled. By default only Android devices are supported.
    bool initialized() const { return initialized_; }
    const std::string& game_id() const { return game_id_; }
    bool test_mode() const { return test_mode_; }
    void set_supported(std::optional<bool> supported) { supported_override_ = supported; }

  private:
    struct Placement {
        std::unique_ptr<AdSlot> slot;
        std::function<void(ShowResult)> pending;  // result callback of the show on screen
    };
    bool supported() const;
    void load(Placement& p);
    void fail_later(std::function<void(ShowResult)> callback);

    engine::World& world_;
    AdNetworks& hub_;
    bool initialized_ = false;
    std::string game_id_;
    bool test_mode_ = false;
    std::optional<bool> supported_override_;
    std::map<std::string, Placement> placements_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

UnityAds& unity_ads(engine::World& world);

}  // namespace sdk::unity_ads
