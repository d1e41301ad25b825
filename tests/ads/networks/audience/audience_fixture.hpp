#pragma once
// An ad-layer world with the Audience Network adapters registered, the three interstitial
// placements configured and a capture of the diagnostic log.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "ad_world.hpp"
#include "ads/networks/admob/register.hpp"
#include "ads/networks/applovin/register.hpp"
#include "ads/networks/audience/startup_interstitial.hpp"
#include "platform/sdk/audience_network.hpp"
#include "platform/sdk/journal.hpp"
#include "scratch.hpp"

namespace audience_adapter_test {

using Texts = std::vector<std::string>;
inline constexpr const char* kFb = sdk::audience::kNetwork;

struct AudienceWorld : testsupport::AdWorld {
    testsupport::LogCapture log;

    AudienceWorld() {
        ads::register_audience_types();
        ads::register_admob_types();
        ads::register_applovin_types();
        config().audience_interstitial_id = "inter-1";
        config().audience_interstitial_id_2 = "inter-2";
        config().audience_interstitial_id_3 = "inter-3";
        config().audience_banner_id = "banner-1";
    }

    // First argument (the placement) of every journaled call of one operation, in order.
    Texts placements(std::string_view operation, std::string_view network = kFb) {
        Texts out;
        for (auto& e : journal().for_network(network))
            if (e.operation == operation)
                out.push_back(e.args.empty() ? std::string() : e.args.front());
        return out;
    }
    void force_loads(const std::vector<bool>& fills, const std::string& network = kFb) {
        for (bool f : fills) networks().force_next_load(network, f);
    }
    bool logged(const std::string& line) { return log->count(line) > 0; }
};

}  // namespace audience_adapter_test
