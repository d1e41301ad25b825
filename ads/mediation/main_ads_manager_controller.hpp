#pragma once
// The mediation controller: walks a configured network order for an interstitial or a
// rewarded video, shows the first network that has an ad ready and asks the others to load;
// an exhausted interstitial order falls back to the house ad and then to the network registered as
// the fallback. Every rewarded network reports through give_reward(), which raises `videocomplete`.

#include <string>
#include <string_view>

#include "ads/config/run_state.hpp"
#include "ads/mediation/network_table.hpp"
#include "platform/engine/event.hpp"
#include "platform/engine/per_world.hpp"
#include "platform/engine/type_registry.hpp"

namespace ads {

class MainAdsManagerController : public engine::Component {
  public:
    inline static engine::LiveInstance<MainAdsManagerController> instance;

    // Reward event: (sender, event arguments), both null when raised by give_reward(). One
    // per run, like the order lists.
    using RewardEvent = ads::RewardEvent;
    static RewardEvent& videocomplete();

    int fallback_step = 0;  // fallback phase: 0 house ad next, 1 fallback network next, 2 pass over
    int fallback_misses = 0;    // fallback attempts that found nothing since the last finish
    int fallback_attempts = 2;  // failed attempts after which the fallback finishes

    static void describe(engine::Describer<MainAdsManagerController>& d);
    void start() override;
    void on_destroy() override;

    void show_interstitial(int order_list);
    void show_rewarded_video();
    void give_reward();
    void clear_reward_subscribers();

    std::string network_name(int adorder, int tempadordernumber) const;
    bool show_interstitial_on(const std::string& networkname);
    bool show_video_on(const std::string& networkname);
    void fall_back_interstitial(int adorder);
    void show_house_ad_if_ready();

    // The house ad can be shown: the game document is applied and a picture is cached.
    bool house_ad_available() const;

    // A full-screen ad is on screen: a network's interstitial or rewarded video, or the house ad.
    bool full_screen_open() const;
    static constexpr const char* kSuppressed = "suppressed: another full-screen ad is open";

  private:
    bool suppressed(int order_list);
    // The operator's pacing limits of the game document; journals the one that holds.
    bool paced(int order_list);
    int interstitials_shown_ = 0;
    double last_interstitial_at_ = -1;  // ad time of the latest shown; negative before any
    bool show_on(std::string_view token, AdKind kind);
    bool walk_order(int adorder, AdKind kind);
    bool ads_removed() const;
};
}  // namespace ads
