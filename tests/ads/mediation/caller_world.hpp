#pragma once
// An ad world with the AdMob caller's identifiers configured, helpers that read the AdMob SDK
// journal, and order lists whose walks can be told apart from AdMob's side alone.

#include <gtest/gtest.h>

#include <string>

#include "ad_world.hpp"
#include "admob_of.hpp"
#include "ads/mediation/adscaller.hpp"
#include "ads/mediation/main_ads_manager_controller.hpp"
#include "ads/networks/admob/register.hpp"
#include "ads/networks/audience/register.hpp"
#include "ads/networks/startapp/register.hpp"
#include "platform/sdk/journal.hpp"

namespace adscallertest {

class CallerWorld : public ::testing::Test {
  protected:
    testsupport::AdWorld w{ADSCALLER_TEST_DATA};
    testsupport::LogCapture log;

    CallerWorld() {
        ads::register_adscaller_types();
        // The game's banner chain starts at the Audience Network, and StartApp shows the splash.
        ads::register_admob_types();
        ads::register_audience_types();
        ads::register_startapp_types();
        w.config().admob_rectangle_id = "rec-unit";
        w.config().admob_interstitial_id = "inter-unit";
        w.config().admob_video_id = "video-unit";
    }

    ads::Adscaller* caller() { return w.add<ads::Adscaller>(); }
    // Publishes itself when it first runs, so give it a frame before asking for ads.
    ads::MainAdsManagerController* manager() {
        return w.add<ads::MainAdsManagerController>("Manager");
    }

    std::size_t admob(const std::string& operation) {
        return w.journal().count("admob", operation);
    }
    // Banner-view operations of one size: "banner" (top banner) or "medium_rectangle".
    std::size_t view(const std::string& operation, const std::string& size) {
        std::size_t n = 0;
        for (auto& e : w.journal().for_network("admob"))
            if (e.operation == operation && e.args.size() > 1 && e.args[1] == size) ++n;
        return n;
    }
    std::size_t lines(const std::string& exact) const { return log->count(exact); }

    // AdMob answers its loads only after this long from now on.
    void admob_latency(double seconds) {
        sdk::NetworkProfile p;
        p.fill_rate = 1;
        p.latency_seconds = seconds;
        p.show_seconds = 100;
        p.finish_rate = 1;
        w.networks().set_profile("admob", p);
    }
    // List n holds "admob" n + 1 times: while AdMob has nothing ready, a walk of list n asks it
    // for n + 1 interstitials, so the list asked shows in the AdMob journal.
    void lists_told_apart_by_request_count() {
        w.set_order(0, "admob");
        w.set_order(1, "admob,admob");
        w.set_order(2, "admob,admob,admob");
    }
};

}  // namespace adscallertest
