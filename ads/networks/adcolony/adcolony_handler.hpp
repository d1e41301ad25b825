#pragma once
// AdColony adapter for the mediation controller. The network serves both ad kinds from two
// zones (interstitial and rewarded video); the adapter keeps the last fill of each zone behind
// an availability flag. Only the SDK's closed, expiring and failed callbacks lower a flag, and
// a new request comes from the first run or from the mediation controller finding it low.

#include <string>

#include "platform/engine/per_world.hpp"
#include "platform/engine/type_registry.hpp"
#include "platform/sdk/adcolony.hpp"

namespace ads {

class AdColonyHandler : public engine::Component {
  public:
    inline static engine::LiveInstance<AdColonyHandler> instance;

    // What the network grants for a view of the rewarded zone. It is configured on the
    // network's side; the adapter pays one reward per grant whatever it says.
    static constexpr const char* kRewardName = "reward";
    static constexpr int kRewardAmount = 1;

    // Last fills; kept after they close, replaced by the next fill of their zone.
    sdk::adcolony::Ad _ad;
    sdk::adcolony::Ad video_ad;

    // The zone's ad is filled and has not closed, expired or failed since.
    bool interstitial_available = false;
    bool video_available = false;

    AdColonyHandler();
    ~AdColonyHandler() override;

    static void describe(engine::Describer<AdColonyHandler>& d);

    void awake() override;
    void start() override;
    void on_destroy() override;

    void request_interstitial();  // interstitial zone, no ad options
    void request_video();         // rewarded zone, both pop-ups off
    void show_interstitial();     // shows _ad, even one that already closed
    void show_video();            // shows video_ad, likewise

  private:
    enum class Zone { None, Interstitial, Video };
    Zone zone_of(const std::string& zone_id) const;
    void set_available(Zone zone, bool available);
    void play(const sdk::adcolony::Ad& ad);

    void on_filled(const sdk::adcolony::Ad& ad);
    void on_expiring(const sdk::adcolony::Ad& ad);
    void on_closed(const sdk::adcolony::Ad& ad);
    void on_request_failed(const std::string& zone_id);
    void on_reward_granted(const std::string& zone_id, bool success, const std::string& name,
                           int amount);
    void unsubscribe();

    bool subscribed_ = false;
};

}  // namespace ads
