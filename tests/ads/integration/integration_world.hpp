#pragma once
// The whole ad layer as the game meets it: the ads-caller object made from the real template
// (every adapter on it, AppLovin's on the child "MainMenu"), the house-ad scene from the real
// content, every network identifier configured, and a journal read back in windows so a test
// can tell what one call asked of the SDKs.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "ad_world.hpp"
#include "admob_of.hpp"
#include "ads/mediation/adscaller.hpp"
#include "ads/mediation/main_ads_manager_controller.hpp"
#include "ads/networks/applovin/applovin_handler.hpp"
#include "ads/networks/audience/audience_banner_handler.hpp"
#include "ads/networks/ironsource/ironsource_handler.hpp"
#include "ads/networks/startapp/startapp_handler.hpp"
#include "ads/register_ads.hpp"
#include "platform/sdk/applovin.hpp"
#include "platform/sdk/audience_network.hpp"
#include "platform/sdk/ironsource.hpp"
#include "platform/sdk/journal.hpp"
#include "platform/sdk/startapp.hpp"
#include "platform/ui/ui.hpp"
#include "scratch.hpp"

namespace integration {

inline constexpr const char* kHouseAdScene = "FullScrenInstertitial";

// One profile for a network: fills always or never, answers at once, and stays on screen
// `show_seconds` (long enough by default that only the test ends an ad).
inline sdk::NetworkProfile profile(bool fills, double show_seconds = 1e6, double latency = 0) {
    sdk::NetworkProfile p;
    p.fill_rate = fills ? 1 : 0;
    p.latency_seconds = latency;
    p.show_seconds = show_seconds;
    p.finish_rate = 1;
    return p;
}

// Journal names of the simulated SDKs, one per network the order lists name.
inline const std::vector<std::string>& sdk_networks() {
    static const std::vector<std::string> all = {"admob",    "fb",       "unityads", "adcolony",
                                                 "applovin", "startapp", "irns",     "cb"};
    return all;
}

// The SDK operations that put a full-screen ad on screen, per network.
inline bool is_fullscreen_show(const sdk::JournalEntry& e) {
    const std::string& n = e.network;
    const std::string& op = e.operation;
    if (n == "admob") return op == "showInterstitial" || op == "showRewardBasedVideo";
    if (n == "fb") return op == "showInterstitial" || op == "showRewardedVideo";
    if (n == "unityads") return op == "show";
    if (n == "adcolony") return op == "showAd";
    if (n == "applovin") return op == "showInterstitial" || op == "showRewardedVideo";
    if (n == "startapp") return op == "showAd" || op == "showSplash";
    if (n == "irns") return op == "showInterstitial" || op == "showRewardedVideo";
    if (n == "cb") return op == "showInterstitial" || op == "showRewardedVideo";
    return false;
}

// The SDK operations that ask for a full-screen ad to be loaded, per network.
inline bool is_fullscreen_load(const sdk::JournalEntry& e) {
    const std::string& n = e.network;
    const std::string& op = e.operation;
    if (n == "admob") return op == "loadInterstitial" || op == "loadRewardBasedVideo";
    if (n == "fb") return op == "loadInterstitial" || op == "loadRewardedVideo";
    if (n == "adcolony") return op == "requestInterstitialAd";
    if (n == "applovin") return op == "preloadInterstitial" || op == "loadRewardedVideo";
    if (n == "startapp") return op == "loadAd";
    if (n == "irns") return op == "loadInterstitial";
    if (n == "cb") return op == "cacheInterstitial" || op == "cacheRewardedVideo";
    return false;  // the vendor network loads by itself and offers no load
}

// Journal entries from a mark on.
class Window {
  public:
    Window(const sdk::Journal& j, std::size_t from) : j_(j), from_(from) {}
    std::vector<sdk::JournalEntry> entries() const {
        const auto& all = j_.entries();
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(from_, all.size())), all.end()};
    }
    std::size_t count(std::string_view network, std::string_view op) const {
        std::size_t n = 0;
        for (auto& e : entries())
            if (e.network == network && e.operation == op) ++n;
        return n;
    }
    std::size_t count_with_arg(std::string_view network, std::string_view op,
                               std::string_view arg0) const {
        std::size_t n = 0;
        for (auto& e : entries())
            if (e.network == network && e.operation == op && !e.args.empty() && e.args[0] == arg0)
                ++n;
        return n;
    }
    // Any full-screen call to the network: a readiness query, a load or a show. Banner calls
    // are left out: showing the house ad hides every banner on purpose.
    bool touches(std::string_view network) const {
        for (auto& e : entries())
            if (e.network == network && e.operation.find("Banner") == std::string::npos &&
                e.operation.find("AdView") == std::string::npos)
                return true;
        return false;
    }
    std::vector<std::string> shown() const {  // networks with a full-screen show, in order
        std::vector<std::string> out;
        for (auto& e : entries())
            if (is_fullscreen_show(e)) out.push_back(e.network);
        return out;
    }
    bool asked_to_load(std::string_view network) const { return first_load(network) >= 0; }
    // Position in the window of the network's first full-screen load, or -1.
    long first_load(std::string_view network) const {
        auto es = entries();
        for (std::size_t i = 0; i < es.size(); ++i)
            if (es[i].network == network && is_fullscreen_load(es[i])) return static_cast<long>(i);
        return -1;
    }
    // Position of the first entry of (network, op), or -1.
    long index_of(std::string_view network, std::string_view op) const {
        auto es = entries();
        for (std::size_t i = 0; i < es.size(); ++i)
            if (es[i].network == network && es[i].operation == op) return static_cast<long>(i);
        return -1;
    }

  private:
    const sdk::Journal& j_;
    std::size_t from_;
};

struct IntegrationWorld : testsupport::AdWorld {
    testsupport::LogCapture log;
    int rewards = 0;  // raises of videocomplete seen by the test's own subscriber

    explicit IntegrationWorld(std::string content_dir = ADGAME_CONTENT_DIR)
        : AdWorld(std::move(content_dir)) {
        ads::register_ads_types();
        sdk::audience::register_audience_types();
        ui::register_ui_types();
        auto& c = config();
        c.admob_rectangle_id = "admob-rec";
        c.admob_interstitial_id = "admob-inter";
        c.admob_video_id = "admob-video";
        c.audience_banner_id = "fb-banner";
        c.audience_interstitial_id = "fb-inter-1";
        c.audience_interstitial_id_2 = "fb-inter-2";
        c.audience_interstitial_id_3 = "fb-inter-3";
        c.unity_game_id = "vendor-game";
        c.adcolony_app_id = "ac-app";
        c.adcolony_zone_id = "ac-inter";
        c.adcolony_video_zone_id = "ac-video";
        c.ironsource_app_key = "irns-key";
        c.applovin_sdk_key = "al-key";
        c.chartboost_app_id = "cb-app";
        c.chartboost_app_signature = "cb-sign";
        // Every network answers at once and keeps a shown ad up until the test ends it.
        for (auto& n : sdk_networks()) networks().set_profile(n, profile(true));
        subscribe_rewards();
    }
    IntegrationWorld(const IntegrationWorld&) = delete;
    IntegrationWorld& operator=(const IntegrationWorld&) = delete;

    // The test's reward counter; the reward button clears every subscriber, so it is added again
    // after each press.
    void subscribe_rewards() {
        ads::MainAdsManagerController::videocomplete().add(
            [this](const void*, const void*) { ++rewards; });
    }
    void set_startapp_id(const std::string& id) {
        device().settings().set_string(sdk::startapp::kSettingsKey, id);
    }

    // The ads-caller object as the configuration controller makes it, after one frame so that
    // every component has had its first run.
    engine::GameObject* create_ads_caller() {
        engine::GameObject* o = world().instantiate("AdsCaller");
        EXPECT_NE(o, nullptr) << world().last_error();
        world().keep_alive(o);
        frames(1);
        return o;
    }
    void settle() { run(0.25); }

    std::size_t mark() { return journal().entries().size(); }
    Window since(std::size_t m) { return Window(journal(), m); }

    ads::MainAdsManagerController& mediation() { return *ads::MainAdsManagerController::instance; }
    ads::Adscaller& caller() { return *ads::Adscaller::instance; }

    // Copies of the house-ad scene that are open.
    int house_ads_open() {
        auto& scenes = world().loaded_scenes();
        return static_cast<int>(
            std::count_if(scenes.begin(), scenes.end(),
                          [](const engine::SceneInfo& s) { return s.name == kHouseAdScene; }));
    }

    // Visibility of the four top banners: Audience Network, AdMob, ironSource, AppLovin.
    bool fb_banner_visible() {
        auto* fb = ads::AudienceBannerHandler::instance.get();
        return fb && fb->banner_view && fb->banner_view->visible();
    }
    bool admob_banner_visible() {
        auto* a = ads::Adscaller::instance.get();
        return a && admob_of(a)->top_banner && admob_of(a)->top_banner->visible();
    }
    bool irns_banner_visible() { return sdk::ironsource::ironsource(world()).banner_visible(); }
    bool applovin_banner_visible() { return sdk::applovin::applovin(world()).banner_visible(); }
};

}  // namespace integration
