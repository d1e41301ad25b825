#pragma once
// The mediation controller: walks a configured network order for an interstitial or a
// rewarded video, shows the first network that has an ad ready and asks the others to load;
// an exhausted interstitial order falls back to the house ad and then to the network registered as
// the fallback. Every rewarded network reports through give_Reward(), which raises `videocomplete`.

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

    // Reward event: (sender, event arguments), both null when raised by give_Reward(). One
    // per run, like the order lists.
    using RewardEvent = ads::RewardEvent;
    static RewardEvent& videocomplete();

    int count_Adnetwork =
        0;  // fallback phase: 0 house ad next, 1 fallback network next, 2 pass over
    int count_attempts = 0;  // fallback attempts that found nothing since the last finish
    int total_attempt = 2;   // failed attempts after which the fallback finishes

    static void describe(engine::Describer<MainAdsManagerController>& d);
    void start() override;
    void on_destroy() override;

    void show_AD_Inster_NOW(int AdOrder);
    void show_AD_Video();
    void give_Reward();
    void removeall_rewardevent();

    std::string get_NetworkName(int adorder, int tempadordernumber) const;
    bool show_AD_NetworkInster(const std::string& networkname);
    bool show_AD_NetworkVideo(const std::string& networkname);
    void last_insterAd(int adorder);
    void totalAddnetwork_traverse();

    // The house ad can be shown: the game document is applied and a picture is cached.
    bool house_ad_available() const;

  private:
    bool show_on(std::string_view token, AdKind kind);
    bool walk_order(int adorder, AdKind kind);
    bool ads_removed() const;
};
}  // namespace ads
