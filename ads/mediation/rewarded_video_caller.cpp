#include "ads/mediation/rewarded_video_caller.hpp"

#include <string>

#include "ads/mediation/main_ads_manager_controller.hpp"
#include "platform/device/device.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/world.hpp"
#include "platform/sdk/journal.hpp"

namespace ads {

// The reward event outlives scenes; a button that goes with its scene takes its subscription
// with it, so a later reward never reaches a destroyed counter.
void RewardedVideoCaller::on_destroy() {
    world().service<RunState>().videocomplete.remove(this, &RewardedVideoCaller::increasetext);
}

// The button is a placement of its own: its request and every reward it pays are journalled
// under "placement", as the interstitial hooks are, so a run report can pair them.
void RewardedVideoCaller::showvideo() {
    world().service<sdk::Journal>().record("placement", "showvideo", {"order 3"});
    auto& videocomplete = world().service<RunState>().videocomplete;
    auto* controller = MainAdsManagerController::instance.in(world());
    if (controller)
        controller->clear_reward_subscribers();
    else
        videocomplete.clear();
    videocomplete.add(this, &RewardedVideoCaller::increasetext);
    if (controller) controller->show_rewarded_video();
}

// The button's own caption (its first text below it) names the reward.
void RewardedVideoCaller::start() {
    ui::Text* caption = game_object().get_component_in_children<ui::Text>();
    if (caption && caption != reward_text) caption->text = kLabel;
}

// Stored at once: a reward must survive leaving the shop, or the app being killed while the
// next screen loads.
void RewardedVideoCaller::increasetext(const void*, const void*) {
    if (world().has_device()) {
        auto& settings = world().device().settings();
        settings.set_int(kCashKey, settings.get_int(kCashKey) + kReward);
        settings.save();
    }
    rewardamount += kReward;
    world().service<sdk::Journal>().record("placement", "increasetext",
                                           {std::to_string(rewardamount)});
    if (reward_text) reward_text->text = std::to_string(rewardamount);
}

}  // namespace ads
