#include "ads/mediation/main_ads_manager_controller.hpp"

#include "ads/config/order_lists.hpp"
#include "ads/config/reader_xml_controller.hpp"
#include "ads/mediation/adscaller.hpp"
#include "ads/mediation/network_table.hpp"
#include "ads/promo/house_ad_controller.hpp"
#include "platform/device/log.hpp"
#include "platform/engine/world.hpp"
#include "platform/sdk/ad_slot.hpp"
#include "platform/sdk/journal.hpp"

namespace ads {

namespace {
// A fallback call ends after at most this many passes whatever the counters say; with the
// fixed total of two attempts it never takes more than two.
constexpr int kMaxFallbackPasses = 8;

bool house_ad_ready(engine::World& world) {
    auto* rc = ReaderXMLController::instance.in(world);
    return rc && rc->is_parsing_done && (rc->house_ad_list_walked || rc->house_ad_first_cached);
}

void show_house_ad(engine::World& world) {
    if (auto* a = Adscaller::instance.in(world)) a->hide_smartbanner();
    world.service<RunState>().house_ad_requested_frame = world.time().frame_count;
    world.load_scene("FullScrenInstertitial", engine::LoadMode::Additive);
}
}  // namespace

// Makes the house ad an ordinary token: an order list containing "myinster" can show it during the
// walk, before any fallback.
void register_house_ad() {
    NetworkTable::global().add("myinster", AdKind::Interstitial,
                               {&house_ad_ready, &show_house_ad, nullptr});
}

// Uses the current world, whereas give_Reward() uses the component's own; a listener added here
// hears the reward only if the two are the same.
MainAdsManagerController::RewardEvent& MainAdsManagerController::videocomplete() {
    return engine::World::require_current().service<RunState>().videocomplete;
}

void MainAdsManagerController::describe(engine::Describer<MainAdsManagerController>& d) {
    d.method("show_AD_Video", &MainAdsManagerController::show_rewarded_video)
        .method("give_Reward", &MainAdsManagerController::give_reward)
        .method("show_AD_Inster_NOW", &MainAdsManagerController::show_interstitial);
}

void MainAdsManagerController::start() {
    fallback_misses = 0;
    instance = this;
    world().keep_alive(&game_object());
}

void MainAdsManagerController::on_destroy() {
    instance.withdraw(this);
}

bool MainAdsManagerController::ads_removed() const {
    auto* rc = ReaderXMLController::instance.in(world());
    return rc && rc->ads_removed_by_purchase;
}

std::string MainAdsManagerController::network_name(int adorder, int tempadordernumber) const {
    return order_token(world().service<RunState>().orders, adorder, tempadordernumber);
}

// The one walk of both request kinds: tokens are read in place, position by position, and the
// walk stops where network_name would give "null".
bool MainAdsManagerController::walk_order(int adorder, AdKind kind) {
    engine::World& w = world();
    const AdOrderHandler& orders = w.service<RunState>().orders;
    const NetworkTable& table = NetworkTable::global();
    for (int n = 0;; ++n) {
        const std::string* name = find_order_token(orders, adorder, n);
        if (!name || *name == "null") return false;
        if (table.show(*name, kind, w)) return true;
    }
}

bool MainAdsManagerController::full_screen_open() const {
    if (world().is_scene_loaded(HouseAdController::kSceneName)) return true;
    if (world().service<RunState>().house_ad_requested_frame == world().time().frame_count)
        return true;
    auto* hub = world().find_service<sdk::AdNetworks>();
    return hub && !hub->on_screen().empty();
}

// A second full-screen ad over one that is up would stack activities a player has to close one
// by one, and the networks' policies forbid it: the request shows nothing and its waterfall
// ends there, so the next placement asks anew.
bool MainAdsManagerController::suppressed(int order_list) {
    if (!full_screen_open()) return false;
    world().service<sdk::Journal>().record("mediation", kSuppressed,
                                           {"order " + std::to_string(order_list)});
    device::log(kSuppressed);
    return true;
}

bool MainAdsManagerController::paced(int order_list) {
    const auto* rc = ReaderXMLController::instance.in(world());
    auto* hub = world().find_service<sdk::AdNetworks>();
    if (!rc || !hub) return false;
    const double now = hub->now();
    const double video_end = hub->last_rewarded_close();
    auto& journal = world().service<sdk::Journal>();
    const std::string list = "order " + std::to_string(order_list);
    // Journal operations are names known when compiling, so each limit names itself.
    if (rc->interstitial_start_delay_seconds && now < *rc->interstitial_start_delay_seconds) {
        journal.record("mediation", "paced: too early in the session", {list});
    } else if (rc->interstitial_max_per_session &&
               interstitials_shown_ >= *rc->interstitial_max_per_session) {
        journal.record("mediation", "paced: the session's interstitials are used up", {list});
    } else if (rc->interstitial_min_gap_seconds && last_interstitial_at_ >= 0 &&
               now - last_interstitial_at_ < *rc->interstitial_min_gap_seconds) {
        journal.record("mediation", "paced: too soon after the last interstitial", {list});
    } else if (rc->interstitial_after_video_seconds && video_end >= 0 &&
               now - video_end < *rc->interstitial_after_video_seconds) {
        journal.record("mediation", "paced: too soon after a rewarded video", {list});
    } else {
        return false;
    }
    device::log(journal.entries().back().operation);
    return true;
}

void MainAdsManagerController::show_interstitial(int order_list) {
    if (ads_removed() || suppressed(order_list) || paced(order_list)) return;
    if (!walk_order(order_list, AdKind::Interstitial)) fall_back_interstitial(order_list);
    // Whatever came up (a network's ad, the house ad, the fallback's) counts for the pacing.
    if (full_screen_open()) {
        ++interstitials_shown_;
        last_interstitial_at_ = world().service<sdk::AdNetworks>().now();
    }
}

void MainAdsManagerController::show_rewarded_video() {
    if (ads_removed() || suppressed(3)) return;
    if (walk_order(3, AdKind::Video)) return;
    if (auto load = NetworkTable::global().fallback().load_video) load(world());
}

bool MainAdsManagerController::show_interstitial_on(const std::string& name) {
    return show_on(name, AdKind::Interstitial);
}

bool MainAdsManagerController::show_video_on(const std::string& name) {
    return show_on(name, AdKind::Video);
}

bool MainAdsManagerController::show_on(std::string_view token, AdKind kind) {
    return NetworkTable::global().show(token, kind, world());
}

bool MainAdsManagerController::house_ad_available() const {
    return house_ad_ready(world());
}

void MainAdsManagerController::show_house_ad_if_ready() {
    if (house_ad_ready(world())) show_house_ad(world());
}

void MainAdsManagerController::fall_back_interstitial(int /*adorder*/) {
    engine::World& w = world();
    auto* rc = ReaderXMLController::instance.in(w);
    const FallbackHooks& fallback = NetworkTable::global().fallback();
    auto finish = [this] {
        fallback_misses = 0;
        show_house_ad_if_ready();
    };
    for (int pass = 0; pass < kMaxFallbackPasses; ++pass) {
        if (fallback_step == 0) {
            fallback_step = 1;
            if (rc && rc->is_parsing_done) {
                if (house_ad_ready(w)) {
                    show_house_ad(w);
                    return;
                }
            } else if (++fallback_misses == fallback_attempts) {
                return finish();
            }
        }
        if (fallback_step == 1) {
            fallback_step = 2;
            if (fallback.ready && fallback.ready(w)) {
                fallback.show(w);
                return;
            }
            ++fallback_misses;
            if (fallback.reload) fallback.reload(w);
            if (fallback_misses == fallback_attempts) return finish();
        }
        fallback_step = 0;
        if (fallback_misses == fallback_attempts) return finish();
    }
    finish();
}

void MainAdsManagerController::give_reward() {
    device::log("Manager Controller Give Reward.");
    auto& event = world().service<RunState>().videocomplete;
    if (!event.empty()) event.raise(nullptr, nullptr);
}

void MainAdsManagerController::clear_reward_subscribers() {
    world().service<RunState>().videocomplete.clear();
}

}  // namespace ads
