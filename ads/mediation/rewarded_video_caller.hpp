#pragma once
// The reward button: asks the mediation controller for a rewarded video and adds 500 to its
// on-screen counter for every reward the controller reports.

#include "platform/engine/type_registry.hpp"
#include "platform/ui/text.hpp"

namespace ads {

class RewardedVideoCaller : public engine::Component {
  public:
    static constexpr int kReward = 500;

    ui::Text* Rewardtext = nullptr;
    int rewardamount = 0;

    static void describe(engine::Describer<RewardedVideoCaller>& d) {
        d.field("Rewardtext", &RewardedVideoCaller::Rewardtext);
        d.method("showvideo", &RewardedVideoCaller::showvideo);
    }

    void showvideo();
    void increasetext(const void* sender, const void* args);
    void on_destroy() override;
};

}  // namespace ads
