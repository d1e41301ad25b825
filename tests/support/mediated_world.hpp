#pragma once
// An ad-layer world with a real mediation controller that counts the rewards it raises, a
// capture of the diagnostic log, and journal queries. Tests of the network adapters build on
// it (they link ads_layer).

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ad_world.hpp"
#include "ads/mediation/main_ads_manager_controller.hpp"
#include "platform/sdk/journal.hpp"
#include "scratch.hpp"

namespace testsupport {

struct MediatedWorld : AdWorld {
    using Texts = std::vector<std::string>;

    LogCapture log;
    ads::MainAdsManagerController* mediation = nullptr;
    int rewards = 0;

    explicit MediatedWorld(std::string content_dir = {}, const std::string& controller_object = {})
        : AdWorld(std::move(content_dir)) {
        mediation = add<ads::MainAdsManagerController>(controller_object);
        reward_subscription_ = world().service<ads::RunState>().videocomplete.add(
            [this](const void*, const void*) { ++rewards; });
        frames(1);  // the controller publishes itself at its first run
    }
    ~MediatedWorld() {
        world().service<ads::RunState>().videocomplete.remove(reward_subscription_);
    }
    MediatedWorld(const MediatedWorld&) = delete;
    MediatedWorld& operator=(const MediatedWorld&) = delete;

    // Enough frames for every callback already due and the loads they start.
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
    std::size_t logged(const std::string& line) { return log->count(line); }

  private:
    ads::MainAdsManagerController::RewardEvent::Id reward_subscription_ = 0;
};

}  // namespace testsupport
