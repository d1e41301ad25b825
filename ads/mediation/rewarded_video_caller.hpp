#pragma once
// The reward button: asks the mediation controller for a rewarded video and, for every reward
// the controller reports (a view watched to the end; a skip pays nothing), adds 500 to the
// player's cash at once and to its on-screen counter of this visit's rewards. The button's
// label says what it gives.

#include "platform/engine/type_registry.hpp"
#include "platform/ui/text.hpp"

namespace ads {

class RewardedVideoCaller : public engine::Component {
  public:
    static constexpr int kReward = 500;
    // The settings key of the player's cash, which the weapon shop spends.
    static constexpr const char* kCashKey = "Total_Cash";
    static constexpr const char* kLabel = "Get 500 cash";

    ui::Text* reward_text = nullptr;
    int rewardamount = 0;  // rewards paid during this visit of the screen

    static void describe(engine::Describer<RewardedVideoCaller>& d) {
        d.field("Rewardtext", &RewardedVideoCaller::reward_text);
        d.method("showvideo", &RewardedVideoCaller::showvideo);
    }

    void start() override;
    void showvideo();
    void increasetext(const void* sender, const void* args);
    void on_destroy() override;
};

}  // namespace ads
