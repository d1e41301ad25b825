#pragma once
// An ad-layer world for the ironSource, StartApp and vendor adapters: their identifiers
// configured, a real mediation controller counting the rewards it raises, and a capture of
// the diagnostic log.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "ad_world.hpp"
#include "ads/mediation/main_ads_manager_controller.hpp"
#include "platform/sdk/journal.hpp"
#include "platform/sdk/startapp.hpp"
#include "scratch.hpp"

namespace ads {
void register_ironsource_types();
void register_startapp_types();
void register_vendor_types();
}  // namespace ads

namespace rest_adapter_test {

using Texts = std::vector<std::string>;

inline constexpr const char* kIrns = "irns";
inline constexpr const char* kStartApp = "startapp";
inline constexpr const char* kVendor = "unityads";

struct RestWorld : testsupport::AdWorld {
    testsupport::LogCapture log;
    ads::MainAdsManagerController* mediation = nullptr;
    int rewards = 0;

    explicit RestWorld(std::string content_dir = {}) : AdWorld(std::move(content_dir)) {
        ads::register_ironsource_types();
        ads::register_startapp_types();
        ads::register_vendor_types();
        config().IronSKey = "irns-key";
        config().UnityId = "game-1";
        device().settings().set_string(sdk::startapp::kSettingsKey, "sa-app");
        mediation = add<ads::MainAdsManagerController>("MainAdsManager");
        reward_subscription_ = ads::MainAdsManagerController::videocomplete().add(
            [this](const void*, const void*) { ++rewards; });
        frames(1);  // the controller publishes itself at its first run
    }
    ~RestWorld() { ads::MainAdsManagerController::videocomplete().remove(reward_subscription_); }
    RestWorld(const RestWorld&) = delete;
    RestWorld& operator=(const RestWorld&) = delete;

    // Enough frames for every callback already due and the loads they start.
    void settle() { run(0.2); }

    std::size_t calls(std::string_view network, std::string_view operation) {
        return journal().count(network, operation);
    }
    std::vector<Texts> args_of(std::string_view network, std::string_view operation) {
        std::vector<Texts> out;
        for (auto& e : journal().for_network(network))
            if (e.operation == operation) out.push_back(e.args);
        return out;
    }
    void force_loads(const std::string& network, const std::vector<bool>& fills) {
        for (bool f : fills) networks().force_next_load(network, f);
    }
    std::size_t logged(const std::string& line) { return log->count(line); }

  private:
    ads::MainAdsManagerController::RewardEvent::Id reward_subscription_ = 0;
};

}  // namespace rest_adapter_test
