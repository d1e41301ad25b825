#pragma once
// Simulated AdColony SDK: configured with an app id and its zones, it requests one ad per call
// for any zone and reports every outcome through per-world events that adapters subscribe to
// and unsubscribe from by identity. Each event is raised on the frame loop.
//
// What a zone serves is set up on the network's side, not by the app: a zone given a reward
// with set_zone_reward() grants it after every view (with success false when skipped).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/event.hpp"
#include "platform/sdk/recycler.hpp"

namespace engine {
class World;
}

namespace sdk {
class AdNetworks;
class AdSlot;
}  // namespace sdk

namespace sdk::adcolony {

enum class Orientation { All, Portrait, Landscape };

struct AppOptions {
    Orientation orientation = Orientation::All;
    std::string user_id;
    bool gdpr_required = false;
    std::string gdpr_consent_string;
};

struct AdOptions {
    bool show_pre_popup = true;
    bool show_post_popup = true;
};

class AdColony;

// A filled ad of one zone. Shown at most once; it stays valid to hold after it closed.
class InterstitialAd : public detail::Recycled,
                       public std::enable_shared_from_this<InterstitialAd> {
  public:
    ~InterstitialAd();
    InterstitialAd(const InterstitialAd&) = delete;
    InterstitialAd& operator=(const InterstitialAd&) = delete;

    const std::string& zone_id() const { return zone_id_; }
    bool expired() const { return expired_; }
    bool closed() const;
    bool showing() const;

  private:
    friend class AdColony;
    InterstitialAd(engine::World& world, std::string zone_id, bool rewarded);

    std::string zone_id_;
    std::unique_ptr<AdSlot> slot_;
    bool expired_ = false;
};

using Ad = std::shared_ptr<InterstitialAd>;

// Per-world service: world.service<sdk::adcolony::AdColony>() or adcolony(world).
class AdColony {
  public:
    explicit AdColony(engine::World& world);
    ~AdColony();
    AdColony(const AdColony&) = delete;
    AdColony& operator=(const AdColony&) = delete;

    // An empty app id leaves the SDK unconfigured. Configuring again replaces the settings.
    void configure(const std::string& app_id, const AppOptions& options,
                   const std::vector<std::string>& zone_ids);
    // Exactly one of on_request_interstitial or on_request_interstitial_failed follows, also
    // when the SDK is not configured or the zone is empty.
    void request_interstitial_ad(const std::string& zone_id,
                                 const std::optional<AdOptions>& options = std::nullopt);
    // Displays a filled ad full-screen; an ad already shown, expired or null is not shown again.
    bool show_ad(const Ad& ad);

    engine::Event<const Ad&> on_request_interstitial;                  // filled
    engine::Event<const std::string&> on_request_interstitial_failed;  // zone id
    engine::Event<const Ad&> on_expiring;
    engine::Event<const Ad&> on_opened;
    engine::Event<const Ad&> on_closed;
    // zone id, success (watched to the end), reward name, amount; raised before on_closed.
    engine::Event<const std::string&, bool, const std::string&, int> on_reward_granted;

    bool configured() const { return configured_; }
    const std::string& app_id() const { return app_id_; }
    const AppOptions& app_options() const { return app_options_; }
    const std::vector<std::string>& zone_ids() const { return zone_ids_; }

    // Network side, for tests and scenarios.
    void set_zone_reward(const std::string& zone_id, std::string name, int amount);
    // A filled ad not shown within its lifetime expires (default an hour); expire_filled()
    // ends every such ad now.
    void set_ad_lifetime(double seconds) { ad_lifetime_ = seconds; }
    void expire_filled();

  private:
    struct Reward {
        std::string name;
        int amount = 0;
    };
    void expire(const Ad& ad);
    void forget(const InterstitialAd* ad);

    engine::World& world_;
    AdNetworks& hub_;
    bool configured_ = false;
    std::string app_id_;
    AppOptions app_options_;
    std::vector<std::string> zone_ids_;
    std::vector<std::pair<std::string, Reward>> rewards_;
    double ad_lifetime_ = 3600;
    std::vector<Ad> live_;  // requested, filled or on screen: kept until they end
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

AdColony& adcolony(engine::World& world);

}  // namespace sdk::adcolony
