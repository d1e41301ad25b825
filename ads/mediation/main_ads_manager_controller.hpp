#pragma once
// The mediation controller: walks a configured network order for an interstitial or a
// rewarded video, shows the first network that has an ad ready and asks the others to load;
// an exhausted interstitial order falls back to the house ad and StartApp in turn. Every
// rewarded network reports through give_Reward(), which raises `videocomplete`.

#include <string>
#include <string_view>

#include "platform/engine/event.hpp"
#include "platform/engine/type_registry.hpp"

namespace ads {

class MainAdsManagerController : public engine::Component {
  public:
    inline static MainAdsManagerController* instance = nullptr;

    // Reward event: (sender, event arguments), both null when raised by give_Reward().
    using RewardEvent = engine::Event<const void*, const void*>;
    static RewardEvent& videocomplete();

    int count_Adnetwork = 0;  // fallback phase: 0 house ad next, 1 StartApp next, 2 pass over
    int count_attempts = 0;   // fallback attempts that found nothing since the last finish
    int total_attempt = 2;    // failed attempts after which the fallback finishes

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

    // One show operation per network and ad kind: true when the network was asked to show.
    bool show_Admob_Inster();
    bool show_FB_Inster();
    bool show_Unity_Inster();
    bool show_Adcolony_Inster();
    bool show_Applovin_Inster();
    bool show_Startapp_Inster();
    bool show_My_Inster();
    bool show_IrnS_Inster();
    bool show_CB_Inster();
    bool show_Admob_Video();
    bool show_Unity_Video();
    bool show_Adcolony_Video();
    bool show_Irns_Video();
    bool show_Applovin_Video();
    bool show_CB_Video();

    // The house ad can be shown: the game document is applied and a picture is cached.
    bool house_ad_available() const;

  private:
    bool show_inster_on(std::string_view networkname);
    void show_house_ad();
    bool ads_removed() const;
};

}  // namespace ads
