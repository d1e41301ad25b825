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

#include "ad_world.hpp"
#include "ads/mediation/main_ads_manager_controller.hpp"
#include "platform/sdk/journal.hpp"
#include "scratch.hpp"

namespace ads {
void register_adcolony_types();
void register_applovin_types();
void register_chartboost_types();
}  // namespace ads

namespace trio_test {

using Texts = std::vector<std::string>;

struct TrioWorld : testsupport::AdWorld {
    testsupport::LogCapture log;
    ads::MainAdsManagerController* mediation = nullptr;
    int rewards = 0;

    explicit TrioWorld(std::string content_dir = {}) : AdWorld(std::move(content_dir)) {
        ads::register_adcolony_types();
        ads::register_applovin_types();
        ads::register_chartboost_types();
        config().Adcolony_AppId = "ac-app";
        config().AdcolonyId = "ac-inter";
        config().AdcolonyIdVideo = "ac-video";
        config().ApplovinKey = "al-key";
        config().CBAppId = "cb-app";
        config().CBSignId = "cb-sign";
        mediation = add<ads::MainAdsManagerController>();
        reward_subscription_ = ads::MainAdsManagerController::videocomplete().add(
            [this](const void*, const void*) { ++rewards; });
        frames(1);  // the controller publishes itself at its first run
    }
    ~TrioWorld() { ads::MainAdsManagerController::videocomplete().remove(reward_subscription_); }
    TrioWorld(const TrioWorld&) = delete;
    TrioWorld& operator=(const TrioWorld&) = delete;

    // Enough frames for every callback that is already due and the loads they start.
    void settle() { run(0.2); }

    std::size_t calls(std::string_view network, std::string_view operation) {
        return journal().count(network, operation);
    }
    // Arguments of every journaled call of one operation, in order.
    std::vector<Texts> args_of(std::string_view network, std::string_view operation) {
        std::vector<Texts> out;
        for (auto& e : journal().for_network(network))
            if (e.operation == operation) out.push_back(e.args);
        return out;
    }
    // Operations of one network in call order, leaving out the listed read-only queries.
    Texts operations(std::string_view network, const Texts& skip = {}) {
        Texts out;
        for (auto& e : journal().for_network(network))
            if (std::find(skip.begin(), skip.end(), e.operation) == skip.end()) out.push_back(e.operation);
        return out;
    }
    std::size_t logged(const std::string& line) { return log->count(line); }

private:
    ads::MainAdsManagerController::RewardEvent::Id reward_subscription_ = 0;
};

}  // namespace trio_test
