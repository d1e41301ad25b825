#include "ads/mediation/main_ads_manager_controller.hpp"

#include "ads/config/order_lists.hpp"
#include "ads/config/reader_xml_controller.hpp"
#include "ads/mediation/adscaller.hpp"
#include "ads/networks/adcolony/adcolony_ads_event_handler.hpp"
#include "ads/networks/applovin/ads_applovin_event_handler.hpp"
#include "ads/networks/audience/fb_event_handler.hpp"
#include "ads/networks/chartboost/ads_chartboost_controller.hpp"
#include "ads/networks/ironsource/ads_irns_handler.hpp"
#include "ads/networks/startapp/startapp_event_handler.hpp"
#include "ads/networks/vendor/unity_ads_event_handler.hpp"
#include "platform/device/log.hpp"
#include "platform/engine/world.hpp"

namespace ads {

namespace {
// A fallback call ends after at most this many passes whatever the counters say; with the
// fixed total of two attempts it never takes more than two.
constexpr int kMaxFallbackPasses = 8;
}  // namespace

MainAdsManagerController::RewardEvent& MainAdsManagerController::videocomplete() {
    static RewardEvent event;
    return event;
}

void MainAdsManagerController::describe(engine::Describer<MainAdsManagerController>& d) {
    d.method("show_AD_Video", &MainAdsManagerController::show_AD_Video)
        .method("give_Reward", &MainAdsManagerController::give_Reward)
        .method("show_AD_Inster_NOW", &MainAdsManagerController::show_AD_Inster_NOW);
}

void MainAdsManagerController::start() {
    count_attempts = 0;
    instance = this;
    world().keep_alive(&game_object());
}

void MainAdsManagerController::on_destroy() {
    if (instance == this) instance = nullptr;
}

bool MainAdsManagerController::ads_removed() const {
    return ReaderXMLController::instance && ReaderXMLController::instance->Ads_Purchase;
}

std::string MainAdsManagerController::get_NetworkName(int adorder, int tempadordernumber) const {
    return order_token(ReaderXMLController::adorderhandler(), adorder, tempadordernumber);
}

void MainAdsManagerController::show_AD_Inster_NOW(int AdOrder) {
    if (ads_removed()) return;
    // Tokens are read in place (no copy per position); the walk stops where get_NetworkName
    // would give "null".
    const AdOrderHandler& orders = ReaderXMLController::adorderhandler();
    for (int n = 0;; ++n) {
        const std::string* name = find_order_token(orders, AdOrder, n);
        if (!name || *name == "null") break;
        if (show_inster_on(*name)) return;
    }
    last_insterAd(AdOrder);
}

void MainAdsManagerController::show_AD_Video() {
    if (ads_removed()) return;
    int n = 0;
    for (std::string name = get_NetworkName(3, 0); name != "null"; name = get_NetworkName(3, ++n))
        if (show_AD_NetworkVideo(name)) return;
    if (auto* sa = StartAppEventHandler::instance) sa->request_rewardvideo();
}

bool MainAdsManagerController::show_AD_NetworkInster(const std::string& name) {
    return show_inster_on(name);
}

// Every interstitial walk goes through here once per token: pick by length first, so a
// token is compared with one or two names instead of up to nine.
bool MainAdsManagerController::show_inster_on(std::string_view name) {
    switch (name.size()) {
        case 2:
            if (name == "fb") return show_FB_Inster();
            if (name == "cb") return show_CB_Inster();
            return false;
        case 4:
            return name == "irns" && show_IrnS_Inster();
        case 5:
            return name == "admob" && show_Admob_Inster();
        case 7:
            return name == "unityad" && show_Unity_Inster();
        case 8:
            switch (name[0]) {
                case 'a':
                    if (name == "adcolony") return show_Adcolony_Inster();
                    if (name == "applovin") return show_Applovin_Inster();
                    return false;
                case 's':
                    return name == "startapp" && show_Startapp_Inster();
                case 'm':
                    return name == "myinster" && show_My_Inster();
                default:
                    return false;
            }
        default:
            return false;
    }
}

bool MainAdsManagerController::show_AD_NetworkVideo(const std::string& name) {
    if (name == "admob") return show_Admob_Video();
    if (name == "unityad") return show_Unity_Video();
    if (name == "adcolony") return show_Adcolony_Video();
    if (name == "irns") return show_Irns_Video();
    if (name == "applovin") return show_Applovin_Video();
    if (name == "cb") return show_CB_Video();
    return false;
}

// ---- interstitial show operations: a missing adapter counts as not ready ---------------------

bool MainAdsManagerController::show_Admob_Inster() {
    auto* a = Adscaller::instance;
    if (!a) return false;
    if (a->checkisinterstitial) {
        a->show_AdmobInsterstitial();
        return true;
    }
    a->RequestInterstitial();
    return false;
}

bool MainAdsManagerController::show_FB_Inster() {
    auto* a = FBEventHandler::instance;
    if (!a) return false;
    if (a->is_Available_Interest) {
        a->ShowInterstitial();
        return true;
    }
    a->LoadInterstitial();
    return false;
}

bool MainAdsManagerController::show_Unity_Inster() {
    auto* a = UnityAdsEventHandler::instance;
    if (!a || !a->is_interestitialAD_Available()) return false;
    a->show_Interst_Ad();
    return true;
}

bool MainAdsManagerController::show_Adcolony_Inster() {
    auto* a = AdColonyAdsEventHandler::instance;
    if (!a) return false;
    if (a->is_Available_interst) {
        a->PlayAd();
        return true;
    }
    a->RequestAd();
    return false;
}

bool MainAdsManagerController::show_Applovin_Inster() {
    auto* a = AdsApplovinEventHandler::instance;
    if (!a) return false;
    if (a->is_AvailableInstertitial()) {
        a->ShowInterstitial();
        return true;
    }
    a->requestInterstitial();
    return false;
}

bool MainAdsManagerController::show_Startapp_Inster() {
    auto* a = StartAppEventHandler::instance;
    if (!a) return false;
    if (a->is_Available_Interest) {
        a->show_Interestad();
        return true;
    }
    a->request_interest();
    return false;
}

bool MainAdsManagerController::show_My_Inster() {
    if (!house_ad_available()) return false;
    show_house_ad();
    return true;
}

bool MainAdsManagerController::show_IrnS_Inster() {
    auto* a = Ads_IrnSHandler::instance;
    if (!a) return false;
    if (a->interstitial_ready()) {
        a->show_instertitial();
        return true;
    }
    a->load_instertital();
    return false;
}

bool MainAdsManagerController::show_CB_Inster() {
    auto* a = AdsChartboostController::instance;
    if (!a) return false;
    if (a->is_AvailableInstertitial()) {
        a->show_instertitial();
        return true;
    }
    a->load_instertital();
    return false;
}

// ---- rewarded show operations ---------------------------------------------------------------

bool MainAdsManagerController::show_Admob_Video() {
    auto* a = Adscaller::instance;
    if (!a) return false;
    if (a->checkisvideo) {
        a->show_AdmobVideo();
        return true;
    }
    a->RequestVideo();
    return false;
}

bool MainAdsManagerController::show_Unity_Video() {
    auto* a = UnityAdsEventHandler::instance;
    if (!a || !a->is_VideoAD_Available()) return false;
    a->show_RewardVideo_Ad();
    return true;
}

bool MainAdsManagerController::show_Adcolony_Video() {
    auto* a = AdColonyAdsEventHandler::instance;
    if (!a) return false;
    if (a->is_Available_video) {
        a->Play_VideoAd();
        return true;
    }
    a->Adcolony_Videoads();
    return false;
}

bool MainAdsManagerController::show_Irns_Video() {
    auto* a = Ads_IrnSHandler::instance;
    if (!a) return false;
    if (a->rewarded_video_available()) {
        a->show_rewardedvideo();
        return true;
    }
    a->load_rewardedvideo();
    return false;
}

bool MainAdsManagerController::show_Applovin_Video() {
    auto* a = AdsApplovinEventHandler::instance;
    if (!a) return false;
    if (a->is_AvailablerewardedVideo()) {
        a->ShowRewardedInterstitial();
        return true;
    }
    a->requestRewardedInsterstitial();
    return false;
}

bool MainAdsManagerController::show_CB_Video() {
    auto* a = AdsChartboostController::instance;
    if (!a) return false;
    if (a->is_Chartboost_VideoAvailable()) {
        a->show_rewardedvideo();
        return true;
    }
    a->load_rewardedvideo();
    return false;
}

// ---- house ad and fallback ------------------------------------------------------------------

bool MainAdsManagerController::house_ad_available() const {
    auto* rc = ReaderXMLController::instance;
    return rc && rc->is_ParsingDone && (rc->fullinters_iterate || rc->fullinters_firstload);
}

void MainAdsManagerController::show_house_ad() {
    if (auto* a = Adscaller::instance) a->hide_smartbanner();
    world().load_scene("FullScrenInstertitial", engine::LoadMode::Additive);
}

void MainAdsManagerController::totalAddnetwork_traverse() {
    if (house_ad_available()) show_house_ad();
}

void MainAdsManagerController::last_insterAd(int /*adorder*/) {
    auto* rc = ReaderXMLController::instance;
    auto finish = [this] {
        count_attempts = 0;
        totalAddnetwork_traverse();
    };
    for (int pass = 0; pass < kMaxFallbackPasses; ++pass) {
        if (count_Adnetwork == 0) {
            count_Adnetwork = 1;
            if (rc && rc->is_ParsingDone) {
                if (house_ad_available()) {
                    show_house_ad();
                    return;
                }
            } else if (++count_attempts == total_attempt) {
                return finish();
            }
        }
        if (count_Adnetwork == 1) {
            count_Adnetwork = 2;
            auto* sa = StartAppEventHandler::instance;
            if (sa && sa->is_Available_Interest) {
                sa->show_Interestad();
                return;
            }
            ++count_attempts;
            if (sa) {
                sa->count_InterestAttempt = 0;
                sa->request_interest();
            }
            if (count_attempts == total_attempt) return finish();
        }
        count_Adnetwork = 0;
        if (count_attempts == total_attempt) return finish();
    }
    finish();
}

void MainAdsManagerController::give_Reward() {
    device::log("Manager Controller Give Reward.");
    if (!videocomplete().empty()) videocomplete().raise(nullptr, nullptr);
}

void MainAdsManagerController::removeall_rewardevent() {
    videocomplete().clear();
}

}  // namespace ads
