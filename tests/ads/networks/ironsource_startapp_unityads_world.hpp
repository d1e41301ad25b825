#pragma once
// An ad-layer world for the ironSource, StartApp and Unity Ads adapters: their identifiers
// configured, a real mediation controller counting the rewards it raises, and a capture of
// the diagnostic log.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ads/networks/admob/register.hpp"
#include "ads/networks/applovin/register.hpp"
#include "ads/networks/audience/register.hpp"
#include "ads/networks/ironsource/register.hpp"
#include "ads/networks/startapp/register.hpp"
#include "ads/networks/unityads/register.hpp"
#include "mediated_world.hpp"
#include "platform/sdk/startapp.hpp"

namespace rest_adapter_test {

using Texts = std::vector<std::string>;

inline constexpr const char* kIrns = "irns";
inline constexpr const char* kStartApp = "startapp";
inline constexpr const char* kVendor = "unityads";

struct RestWorld : testsupport::MediatedWorld {
    explicit RestWorld(std::string content_dir = {})
        : MediatedWorld(std::move(content_dir), "MainAdsManager") {
        ads::register_ironsource_types();
        ads::register_startapp_types();
        ads::register_unityads_types();
        // The top-banner chain as the game has it: it starts at the Audience Network.
        ads::register_admob_types();
        ads::register_audience_types();
        ads::register_applovin_types();
        config().ironsource_app_key = "irns-key";
        config().unity_game_id = "game-1";
        device().settings().set_string(sdk::startapp::kSettingsKey, "sa-app");
    }

    void force_loads(const std::string& network, const std::vector<bool>& fills) {
        for (bool f : fills) networks().force_next_load(network, f);
    }
};

}  // namespace rest_adapter_test
