// One interstitial request walking an order of nine tokens with no network ready, ending in
// the fallback sequence (target: at most 2 us a request, adapter work included). Every
// adapter on the way is asked to load, as in the game, and the SDK calls that follow are
// timed with it. A frame runs between requests, as in the game (a placement asks at most once
// a frame), so the SDKs deliver their load results; that frame is not part of the figure.
#include <benchmark/benchmark.h>

#include <chrono>

#include "ad_world.hpp"
#include "ads/mediation/main_ads_manager_controller.hpp"
#include "ads/register_ads.hpp"
#include "platform/sdk/audience_network.hpp"
#include "platform/ui/ui.hpp"

namespace {

void BM_InterstitialWalk_NineTokensNoneReady(benchmark::State& state) {
    ui::register_ui_types();
    sdk::audience::register_audience_types();
    ads::register_ads_types();
    testsupport::AdWorld w(ADGAME_CONTENT_DIR);
    (void)w.networks().load_profiles_json(
        R"({"default": {"fill_rate": 0, "latency_seconds": 0.2}})");
    auto& cfg = w.config();
    cfg.admob_interstitial_id = "bench-admob";
    cfg.audience_interstitial_id = "bench-fb-1";
    cfg.audience_interstitial_id_2 = "bench-fb-2";
    cfg.audience_interstitial_id_3 = "bench-fb-3";
    cfg.unity_game_id = "bench-vendor";
    cfg.adcolony_app_id = "bench-adcolony";
    cfg.adcolony_zone_id = "bench-zone";
    cfg.applovin_sdk_key = "bench-applovin";
    cfg.ironsource_app_key = "bench-irns";
    cfg.chartboost_app_id = "bench-cb";
    cfg.chartboost_app_signature = "bench-cb-sign";
    w.device().settings().set_string("StartAppID", "bench-startapp");
    w.set_order(0, "admob,fb,unityad,adcolony,applovin,startapp,myinster,irns,cb");
    if (!w.world().instantiate("AdsCaller")) {
        state.SkipWithError("the ads-caller template did not load");
        return;
    }
    w.run(2);  // every first load has failed by now
    auto* controller = ads::MainAdsManagerController::instance.get();
    if (!controller) {
        state.SkipWithError("no mediation controller");
        return;
    }
    std::int64_t n = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        controller->show_interstitial(0);
        auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        w.world().tick();
        if (++n % 256 == 0) w.journal().clear();
    }
    state.counters["requests"] = static_cast<double>(n);
}
BENCHMARK(BM_InterstitialWalk_NineTokensNoneReady)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
