#pragma once
// Chartboost adapter for the mediation controller: interstitials and rewarded videos, all at
// the SDK's default location. It keeps no state: the cache lives in the SDK, which refills a
// location on its own after each dismissal.

#include <string>

#include "platform/engine/per_world.hpp"
#include "platform/engine/type_registry.hpp"

namespace ads {

class ChartboostHandler : public engine::Component {
  public:
    inline static engine::LiveInstance<ChartboostHandler> instance;

    static void describe(engine::Describer<ChartboostHandler>& d);

    void awake() override;
    void start() override;
    void on_enable() override;
    void on_disable() override;
    void on_destroy() override;

    // Each load caches only when nothing is cached; each show shows only what is cached.
    void load_interstitial();
    void show_interstitial();
    bool interstitial_available() const;
    void load_rewardedvideo();
    void show_rewardedvideo();
    bool rewarded_video_ready() const;

    // Completion of a rewarded video watched to the end; location and amount are not used.
    void on_rewarded_video_completed(const std::string& location, int reward);

  private:
    void subscribe();
    void unsubscribe();

    bool first_run_done_ = false;
    bool subscribed_ = false;
};

}  // namespace ads
