#pragma once
// The Audience Network native banner strip: a small screen strip (advertiser, sponsored label,
// icon, call to action) that loads whenever the screen shows it, tries three identifiers and
// stays empty when all three fail. No switches and no other network behind it.

#include <cstdint>
#include <memory>
#include <string>

#include "ads/networks/audience/native_ads.hpp"

namespace ads {

class AudienceNativeBanner : public engine::Component {
  public:
    // Template under content/prefabs with every content element wired; inactive until placed.
    static constexpr const char* kPrefab = "NativeBannerStrip";

    // The ad most recently created; replaced at the next load request.
    std::unique_ptr<sdk::audience::NativeBannerAd> native_banner_ad;

    NativeFieldRef<ui::Text> advertiser_name;
    NativeFieldRef<ui::Text> sponsored;
    NativeFieldRef<engine::GameObject> icon_image;
    NativeFieldRef<ui::Button> call_to_action_button;
    NativeFieldRef<sdk::audience::AdChoices> ad_choices;

    bool first_ids_checked = false;   // the first identifier failed in this showing
    bool second_ids_checked = false;  // the second one failed too
    bool dispose_check = false;       // the held ad's media has downloaded and it is not disposed

    static void describe(engine::Describer<AudienceNativeBanner>& d);

    void on_enable() override;
    void update() override;
    void on_disable() override;
    void on_destroy() override;

    // The identifier the next load asks for, by the failure flags. Empty without a
    // configuration controller.
    std::string fbid() const;

    // Places the template under `screen` and shows it (it starts working if `screen` is
    // active). Null when the template does not load (the engine logs why).
    static AudienceNativeBanner* place(engine::World& world, engine::GameObject* screen);

  private:
    void load_banner_ad();
    void dispose_downloaded_ad();
    void show_content(bool on);

    void ad_loaded();
    void media_downloaded();
    void ad_failed();

    // Counts load requests, so that a replaced ad whose load was still under way cannot reach
    // this strip's state.
    std::uint64_t request_ = 0;
    // Shown before the documents that carry its identifiers were read: it asks once they are.
    bool waiting_for_configuration_ = false;
};

}  // namespace ads
