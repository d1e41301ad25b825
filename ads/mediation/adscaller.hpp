#pragma once
// The AdMob caller: placement hooks, the top-banner chain and medium rectangle, AdMob
// interstitials and rewarded videos. SKELETON: the public surface others use.

#include "ads/config/adscaller_link.hpp"
#include "platform/engine/type_registry.hpp"

namespace ads {

class Adscaller : public engine::Component, public AdsCallerLink {
public:
    inline static Adscaller* instance = nullptr;

    bool checkisbanner = false;
    bool checkisrectangle = false;
    bool checkisinterstitial = false;
    bool checkisvideo = false;
    int count_intertitialAttempt = 0;
    int pausecount = 0;
    bool checkingrecad = false;
    bool checkingbanad = false;

    // Placement hooks.
    void on_levelselection() override {}
    void on_pause_AD() {}
    void on_fail_sucess_commercial_AD() {}
    void on_exit_AD() {}

    // Top banner and medium rectangle.
    void show_smartbanner() override {}
    void request_smartbanner() override {}
    void hide_smartbanner() {}
    void request_admob_smartbanner() {}
    void show_admob_smartbanner() {}
    void hide_admob_smartbanner() {}
    void request_admob_mediumrectangle() {}
    void show_admob_mediumrectangle() {}
    void hide_admob_mediumrectangle() {}

    // AdMob full-screen ads, for the mediation controller.
    void RequestInterstitial() {}
    void show_AdmobInsterstitial() {}
    void RequestVideo() {}
    void show_AdmobVideo() {}

    void startupadscaller() {}
    void request_firstadscaller() {}
};

}  // namespace ads
