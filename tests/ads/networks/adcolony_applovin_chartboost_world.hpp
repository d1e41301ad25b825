#pragma once
// An ad-layer world for the AdColony, AppLovin and Chartboost adapters: their identifiers
// configured, a real mediation controller counting the rewards it raises, and a capture of
// the diagnostic log.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ads/networks/adcolony/register.hpp"
#include "ads/networks/admob/register.hpp"
#include "ads/networks/applovin/register.hpp"
#include "ads/networks/audience/register.hpp"
#include "ads/networks/chartboost/register.hpp"
#include "mediated_world.hpp"

namespace trio_test {

using Texts = std::vector<std::string>;

struct TrioWorld : testsupport::MediatedWorld {
    explicit TrioWorld(std::string content_dir = {}) : MediatedWorld(std::move(content_dir)) {
        ads::register_adcolony_types();
        ads::register_applovin_types();
        ads::register_chartboost_types();
        // The top-banner chain as the game has it: it starts at the Audience Network.
        ads::register_admob_types();
        ads::register_audience_types();
        config().adcolony_app_id = "ac-app";
        config().adcolony_zone_id = "ac-inter";
        config().adcolony_video_zone_id = "ac-video";
        config().applovin_sdk_key = "al-key";
        config().chartboost_app_id = "cb-app";
        config().chartboost_app_signature = "cb-sign";
    }

    // Operations of one network in call order, leaving out the listed read-only queries.
    Texts operations(std::string_view network, const Texts& skip = {}) {
        Texts out;
        for (auto& e : journal().for_network(network))
            if (std::find(skip.begin(), skip.end(), e.operation) == skip.end())
                out.push_back(e.operation);
        return out;
    }
};

}  // namespace trio_test
