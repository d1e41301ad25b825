// Seeded long runs of the whole ad layer: networks that fill at random, requests at every
// placement, rewarded videos from the reward button and from the controller, ads on screen
// finished or skipped at random, scene changes and time passing. After every step the run
// checks what must hold whatever the order of events:
//
//  - at most one of the Audience Network, AdMob and AppLovin top banners is visible (with the
//    banner links kept in turn, see Settings; the free-running form is disabled, it fails);
//  - the ironSource banner is visible exactly when it is in its displayed state: it has loaded
//    (isbanneravailable) and its last banner call was a display, not a load or a hide (a fresh
//    banner is kept hidden; the hide after an AdMob load or its own load takes it down);
//  - the reward event fires once for every rewarded video watched to the end and never for a
//    skipped one, except AdColony's video zone, which pays on a skip too and is counted so;
//    the reward button on screen shows 500 for each reward since its first press;
//  - each interstitial request returns having shown at most one ad (house ad included) and
//    asked StartApp for at most two interstitials, with the fallback counters in range; each
//    rewarded request shows at most one video and opens no house ad;
//  - the ads-caller object and every adapter on it survive the scene changes;
//  - once ads are removed (ads_removed_by_purchase), a request of any kind makes no SDK call
//    at all and opens no house ad, no full-screen ad of any network is shown from then on, and once
//    what was under way has ended the SDKs hear no full-screen load either.

#include <filesystem>
#include <fstream>
#include <random>

#include "ads/mediation/rewarded_video_caller.hpp"
#include "ads/networks/adcolony/adcolony_handler.hpp"
#include "ads/networks/audience/audience_interstitial_handler.hpp"
#include "ads/networks/chartboost/chartboost_handler.hpp"
#include "ads/networks/unityads/unityads_handler.hpp"
#include "ads/promo/house_ad_controller.hpp"
#include "integration_world.hpp"

namespace integration {
namespace {

namespace fs = std::filesystem;

// The repository's templates and house-ad scene, plus two small scenes to move between: a
// level menu carrying the level-selection placement and the reward button, and a level
// carrying the gameplay placement.
void write_content(const fs::path& root) {
    const fs::path repo = ADGAME_CONTENT_DIR;
    fs::create_directories(root / "scenes");
    fs::copy(repo / "prefabs", root / "prefabs", fs::copy_options::recursive);
    fs::copy_file(repo / "scenes" / "full_screen_house_ad.json",
                  root / "scenes" / "full_screen_house_ad.json");
    std::ofstream(root / "scenes.json") << R"({"scenes": [
        {"name": "Menu", "file": "scenes/menu.json"},
        {"name": "Level", "file": "scenes/level.json"},
        {"name": "FullScrenInstertitial", "file": "scenes/full_screen_house_ad.json"}]})";
    std::ofstream(root / "scenes" / "menu.json") << R"({"objects": [
        {"id": "levels", "name": "LevelSelection", "components": [{"type": "Levelselectionprefab"}]},
        {"id": "button", "name": "RewardButton",
         "components": [{"type": "RewardedVideoCaller", "Rewardtext": "label"}],
         "children": [{"id": "label", "name": "Label", "components": [{"type": "Text", "text": "0"}]}]}]})";
    std::ofstream(root / "scenes" / "level.json") << R"({"objects": [
        {"name": "Gameplay", "components": [{"type": "Gameplayprefab"}]}]})";
}

const std::vector<std::string> kInterTokens = {"admob",    "fb",       "unityad",  "adcolony",
                                               "applovin", "startapp", "myinster", "irns",
                                               "cb",       "unity"};
// AdColony stays in: its skipped videos pay, and the run counts them so.
const std::vector<std::string> kRewardedTokens = {"admob",    "unityad", "adcolony", "irns",
                                                  "applovin", "cb",      "fb"};

struct Settings {
    std::uint64_t seed;
    bool purchase;  // ads get removed half way through
    int steps;
    // Off: the banner links are kept from answering out of turn (the Audience Network banner
    // answers more slowly than the AdMob one and the ironSource banner always loads), which
    // steers clear of the top-banner races documented in banner_chain_test.cpp.
    bool banner_races = false;
};

class LongRun {
  public:
    explicit LongRun(const Settings& s) : s_(s), rng_(s.seed) {
        write_content(content_.path());
        w_ = std::make_unique<IntegrationWorld>(content_.path().string());
        w_->device().random().seed(s.seed);
        configure();
        w_->create_ads_caller();
        w_->world().load_scene("Menu");
        w_->frames(1);
        caller_ = ads::Adscaller::instance;
        mediation_ = ads::MainAdsManagerController::instance;
        applovin_ = ads::AppLovinHandler::instance;
        irns_ = ads::IronSourceHandler::instance;
        startapp_ = ads::StartAppHandler::instance;
        fb_banner_ = ads::AudienceBannerHandler::instance;
        fb_ = ads::AudienceInterstitialHandler::instance;
        vendor_ = ads::UnityAdsHandler::instance;
        adcolony_ = ads::AdColonyHandler::instance;
        cb_ = ads::ChartboostHandler::instance;
    }

    void run() {
        check("start");
        for (int step = 0; step < s_.steps && !::testing::Test::HasFatalFailure(); ++step) {
            if (s_.purchase && step == s_.steps / 2) remove_ads();
            const std::string what = act();
            check("step " + std::to_string(step) + " (" + what + ")");
            if (::testing::Test::HasFailure()) return;  // the first broken step is the one to read
        }
        if (purchased_) drained_after_purchase();
    }

    int requests() const { return requests_; }
    int ends() const { return ends_; }

  private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    bool chance(double p) { return std::bernoulli_distribution(p)(rng_); }

    void configure() {
        auto& c = w_->config();
        c.is_parsing_done = chance(0.6);
        c.house_ad_first_cached = chance(0.6);
        c.cross_promotion_enabled = chance(0.5);  // off: an opened house ad closes itself at once
        c.interstitial_level_menu_enabled = chance(0.2);
        c.interstitial_pause_enabled = chance(0.2);
        c.interstitial_level_end_enabled = chance(0.2);
        c.interstitial_exit_enabled = chance(0.2);
        if (chance(0.8)) w_->set_startapp_id("sa-app");
        for (auto& n : sdk_networks()) {
            static const double rates[] = {0, 0.3, 0.7, 1};
            sdk::NetworkProfile p =
                profile(true, 1e9, std::uniform_real_distribution<double>(0, 1.5)(rng_));
            p.fill_rate = rates[pick(4)];
            w_->networks().set_profile(n, p);
        }
        if (!s_.banner_races) {
            const double admob = w_->networks().profile("admob").latency_seconds;
            auto fb = w_->networks().profile("fb");
            fb.latency_seconds = admob + 0.1 + std::uniform_real_distribution<double>(0, 1)(rng_);
            w_->networks().set_profile("fb", fb);
            auto irns = w_->networks().profile("irns");
            irns.fill_rate = 1;
            w_->networks().set_profile("irns", irns);
        }
        for (int list = 0; list < 3; ++list) w_->set_order(list, random_order(kInterTokens));
        w_->set_order(3, random_order(kRewardedTokens));
    }

    std::string random_order(const std::vector<std::string>& tokens) {
        std::vector<std::string> t = tokens;
        std::shuffle(t.begin(), t.end(), rng_);
        t.resize(static_cast<std::size_t>(
            pick(static_cast<int>(std::min<std::size_t>(t.size(), 4)) + 1)));
        std::string out;
        for (auto& x : t) out += (out.empty() ? "" : ",") + x;
        return out;  // "" gives one empty token: a list that shows nothing
    }

    void remove_ads() {
        w_->config().ads_removed_by_purchase = true;
        purchased_ = true;
        purchase_mark_ = w_->mark();
    }

    // ---- steps ------------------------------------------------------------------------------

    std::string act() {
        switch (pick(13)) {
            case 0:
            case 1: {
                const int frames = 1 + pick(20);
                w_->frames(frames);
                return "time";
            }
            case 2:
                if (chance(0.3)) {
                    w_->run(1 + pick(2));  // long enough for the slowest network to answer
                    return "long wait";
                }
                w_->frames(1);
                return "frame";
            case 3:
            case 4: {
                static const char* names[] = {"levelselection", "pause", "fail_success", "exit",
                                              "direct"};
                const int which = pick(5);
                const int direct_list = pick(3);
                const int pause_list = caller_->pause_step;
                const int list = which == 1   ? pause_list
                                 : which == 4 ? direct_list
                                 : which == 0 ? 0
                                 : which == 2 ? 1
                                              : 2;
                interstitial_request(list, [this, which, direct_list] {
                    switch (which) {
                        case 0:
                            caller_->on_levelselection();
                            break;
                        case 1:
                            caller_->on_pause();
                            break;
                        case 2:
                            caller_->on_level_end();
                            break;
                        case 3:
                            caller_->on_exit();
                            break;
                        default:
                            mediation_->show_interstitial(direct_list);
                            break;
                    }
                });
                return std::string("interstitial ") + names[which];
            }
            case 5: {
                auto* button = w_->world().find_object_of_type<ads::RewardedVideoCaller>();
                if (button && chance(0.6)) {
                    rewarded_request([this, button] {
                        button->showvideo();
                        w_->subscribe_rewards();  // the press cleared every subscriber
                    });
                    if (button_.get() != button) {
                        button_ = button;
                        button_base_ = w_->rewards;
                    }
                    return "reward button";
                }
                rewarded_request([this] { mediation_->show_rewarded_video(); });
                return "rewarded";
            }
            case 6:
            case 7:
                return end_one();
            case 8: {
                const std::string& n = sdk_networks()[static_cast<std::size_t>(pick(8))];
                const bool fill = chance(0.5) || (n == "irns" && !s_.banner_races);
                w_->networks().force_next_load(n, fill);
                return "forced load " + n + (fill ? " fills" : " fails");
            }
            case 9:
                w_->world().load_scene(chance(0.5) ? "Menu" : "Level");
                w_->frames(1);
                return "scene";
            case 10:
            case 11:
                if (chance(0.5))
                    caller_->show_smartbanner();
                else
                    caller_->hide_smartbanner();
                return "banner";
            default: {
                // The player closes the house ads that are open (a request made while one is
                // open opens another on top).
                auto open = w_->world().find_objects_of_type<ads::HouseAdController>();
                for (auto* house : open) house->on_close_button();
                w_->frames(1);
                return open.empty() ? "frame" : "close house ads";
            }
        }
    }

    // Ends the newest full-screen ad of a network on screen, the way the hub picks it.
    std::string end_one() {
        auto screen = w_->networks().on_screen();
        if (screen.empty()) {
            w_->frames(1);
            return "nothing on screen";
        }
        const std::string network =
            screen[static_cast<std::size_t>(pick(static_cast<int>(screen.size())))]->network();
        sdk::AdSlot* target = nullptr;
        for (auto* s : screen)
            if (s->network() == network) target = s;
        const bool finish = chance(0.6);
        const bool rewarded = target->kind() == sdk::AdSlot::Kind::Rewarded;
        if (rewarded && (finish || network == "adcolony")) ++expected_rewards_;
        EXPECT_TRUE(finish ? w_->networks().finish_on_screen(network)
                           : w_->networks().skip_on_screen(network));
        ++ends_;
        w_->frames(1);  // the end and its reward arrive on the frame loop
        return std::string(finish ? "finish " : "skip ") + network + (rewarded ? " rewarded" : "");
    }

    // A request, with what it may do to the SDKs checked on its own window of the journal.
    // `list` is the order list the request walks; each "startapp" in it may ask StartApp once
    // more, on top of the fallback's two passes.
    template <class F>
    void interstitial_request(int list, F call) {
        const auto tokens = ads::order_tokens(ads::ReaderXMLController::adorderhandler(), list);
        const auto startapp_tokens =
            static_cast<std::size_t>(std::count(tokens.begin(), tokens.end(), "startapp"));
        ++requests_;
        w_->world().flush();
        const int house_before = w_->house_ads_open();
        const auto m = w_->mark();
        call();
        const Window win = w_->since(m);
        w_->world().flush();
        const int house = w_->house_ads_open() - house_before;
        EXPECT_LE(win.shown().size() + static_cast<std::size_t>(house), 1u)
            << "one request, one ad at most";
        EXPECT_LE(win.count_with_arg("startapp", "loadAd", "1"), 2u + startapp_tokens)
            << "at most two fallback passes";
        EXPECT_GE(mediation_->fallback_step, 0);
        EXPECT_LE(mediation_->fallback_step, 2);
        EXPECT_GE(mediation_->fallback_misses, 0);
        EXPECT_LT(mediation_->fallback_misses, mediation_->fallback_attempts);
        if (purchased_) {
            // The placement hook itself is journalled; no SDK may hear of the request.
            for (const auto& e : win.entries())
                EXPECT_EQ(e.network, "placement")
                    << "ads removed: the request reached " << e.network << " " << e.operation;
            EXPECT_EQ(house, 0);
        }
    }

    template <class F>
    void rewarded_request(F call) {
        ++requests_;
        w_->world().flush();
        const int house_before = w_->house_ads_open();
        const auto m = w_->mark();
        call();
        const Window win = w_->since(m);
        w_->world().flush();
        EXPECT_LE(win.shown().size(), 1u);
        EXPECT_LE(win.count_with_arg("startapp", "loadAd", "4"), 1u);
        EXPECT_EQ(w_->house_ads_open(), house_before);
        if (purchased_) {
            // The button journals its own request; no SDK may hear of it.
            for (const auto& e : win.entries())
                EXPECT_EQ(e.network, "placement") << "ads removed: the rewarded request reached "
                                                  << e.network << " " << e.operation;
        }
    }

    // ---- invariants -------------------------------------------------------------------------

    void check(const std::string& where) {
        SCOPED_TRACE(where);
        scan_journal();

        const int top = int{w_->fb_banner_visible()} + int{w_->admob_banner_visible()} +
                        int{w_->applovin_banner_visible()};
        EXPECT_LE(top, 1) << "fb " << w_->fb_banner_visible() << ", admob "
                          << w_->admob_banner_visible() << ", applovin "
                          << w_->applovin_banner_visible()
                          << "; last banner calls:" << banner_calls();

        const bool displayed = irns_->isbanneravailable && last_irns_banner_op_ == "displayBanner";
        EXPECT_EQ(w_->irns_banner_visible(), displayed)
            << "last ironSource banner call " << last_irns_banner_op_;

        EXPECT_EQ(w_->rewards, expected_rewards_);
        if (auto* button = button_.get()) {
            EXPECT_EQ(button->rewardamount,
                      ads::RewardedVideoCaller::kReward * (w_->rewards - button_base_));
        }

        EXPECT_EQ(ads::Adscaller::instance, caller_);
        EXPECT_EQ(ads::MainAdsManagerController::instance, mediation_);
        EXPECT_EQ(ads::AppLovinHandler::instance, applovin_);
        EXPECT_EQ(ads::IronSourceHandler::instance, irns_);
        EXPECT_EQ(ads::StartAppHandler::instance, startapp_);
        EXPECT_EQ(ads::AudienceBannerHandler::instance, fb_banner_);
        EXPECT_EQ(ads::AudienceInterstitialHandler::instance, fb_);
        EXPECT_EQ(ads::UnityAdsHandler::instance, vendor_);
        EXPECT_EQ(ads::AdColonyHandler::instance, adcolony_);
        EXPECT_EQ(ads::ChartboostHandler::instance, cb_);
        EXPECT_NE(w_->world().find(ads::AppLovinHandler::kEventListener), nullptr);
    }

    std::string banner_calls() {
        std::vector<std::string> out;
        for (auto& e : w_->journal().entries())
            if ((e.operation.find("Banner") != std::string::npos ||
                 e.operation.find("AdView") != std::string::npos) &&
                e.operation.find("isValid") == std::string::npos)
                out.push_back(" [" + std::to_string(e.frame) + "] " + e.network + " " +
                              e.operation);
        std::string text;
        for (std::size_t i = out.size() > 16 ? out.size() - 16 : 0; i < out.size(); ++i)
            text += out[i];
        return text;
    }

    void scan_journal() {
        const auto& all = w_->journal().entries();
        for (; scanned_ < all.size(); ++scanned_) {
            const auto& e = all[scanned_];
            if (e.network == "irns" && (e.operation == "displayBanner" ||
                                        e.operation == "hideBanner" || e.operation == "loadBanner"))
                last_irns_banner_op_ = e.operation;
            if (purchased_ && scanned_ >= purchase_mark_ && is_fullscreen_show(e))
                ADD_FAILURE() << "ads removed, yet " << e.network << " " << e.operation;
        }
    }

    // Ads removed: once every ad on screen has ended and the retries under way have run out,
    // nothing the game does asks any SDK for a full-screen ad.
    void drained_after_purchase() {
        while (w_->networks().finish_on_screen()) w_->frames(1);
        w_->run(30);
        const auto m = w_->mark();
        for (int i = 0; i < 20; ++i) {
            caller_->on_levelselection();
            caller_->on_pause();
            caller_->on_level_end();
            caller_->on_exit();
            mediation_->show_rewarded_video();
            w_->world().load_scene(i % 2 ? "Menu" : "Level");
            w_->run(1);
            if (auto* button = w_->world().find_object_of_type<ads::RewardedVideoCaller>())
                button->showvideo();
        }
        for (auto& e : w_->since(m).entries())
            EXPECT_FALSE(is_fullscreen_show(e) || is_fullscreen_load(e))
                << e.network << " " << e.operation;
    }

    Settings s_;
    std::mt19937_64 rng_;
    testsupport::TempDir content_;
    std::unique_ptr<IntegrationWorld> w_;

    ads::Adscaller* caller_ = nullptr;
    ads::MainAdsManagerController* mediation_ = nullptr;
    ads::AppLovinHandler* applovin_ = nullptr;
    ads::IronSourceHandler* irns_ = nullptr;
    ads::StartAppHandler* startapp_ = nullptr;
    ads::AudienceBannerHandler* fb_banner_ = nullptr;
    ads::AudienceInterstitialHandler* fb_ = nullptr;
    ads::UnityAdsHandler* vendor_ = nullptr;
    ads::AdColonyHandler* adcolony_ = nullptr;
    ads::ChartboostHandler* cb_ = nullptr;

    int expected_rewards_ = 0;
    engine::Weak<ads::RewardedVideoCaller> button_;
    int button_base_ = 0;
    std::size_t scanned_ = 0;
    std::string last_irns_banner_op_;
    bool purchased_ = false;
    std::size_t purchase_mark_ = 0;
    int requests_ = 0;
    int ends_ = 0;
};

class LongRunSeeds : public ::testing::TestWithParam<std::uint64_t> {};

TEST_P(LongRunSeeds, InvariantsHoldAfterEveryStep) {
    LongRun run({GetParam(), false, 2000});
    run.run();
    // The run did exercise what it checks.
    EXPECT_GT(run.requests(), 200);
    EXPECT_GT(run.ends(), 50);
}

TEST_P(LongRunSeeds, RemovingAdsHalfWayStopsEveryFullScreenRequest) {
    LongRun run({GetParam() * 7919, true, 1000});
    run.run();
}

// The banner links answer out of turn as they please: still at most one top banner on screen.
TEST_P(LongRunSeeds, AtMostOneTopBannerWhateverTheLatencies) {
    LongRun run({GetParam(), false, 2000, true});
    run.run();
}

INSTANTIATE_TEST_SUITE_P(Seeds, LongRunSeeds, ::testing::Values(1u, 2u, 3u));

}  // namespace
}  // namespace integration
