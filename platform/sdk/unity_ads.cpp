#include "platform/sdk/unity_ads.hpp"

#include "platform/device/device.hpp"
#include "platform/engine/world.hpp"

namespace sdk::unity_ads {

namespace {
constexpr const char* kNetwork = "unityads";
}

UnityAds::UnityAds(engine::World& world) : world_(world), hub_(world.service<AdNetworks>()) {}

UnityAds::~UnityAds() = default;

bool UnityAds::supported() const {
    if (supported_override_) return *supported_override_;
    return world_.has_device() && world_.device().platform() == device::RuntimePlatform::Android;
}

bool UnityAds::is_supported() {
    hub_.record(kNetwork, "isSupported");
    return supported();
}

void UnityAds::initialize(const std::string& game_id, bool test_mode) {
    hub_.record(kNetwork, "initialize", {game_id, test_mode ? "true" : "false"});
    if (initialized_ || game_id.empty() || !supported()) return;
    initialized_ = true;
    game_id_ = game_id;
    test_mode_ = test_mode;

    const std::pair<const char*, AdSlot::Kind> kinds[] = {
        {kInterstitialPlacement, AdSlot::Kind::Interstitial},
        {kRewardedPlacement, AdSlot::Kind::Rewarded}};
    for (auto [id, kind] : kinds) {
        Placement* p = &placements_[id];  // map nodes stay put
        // One slot per placement, reloaded rather than replaced: the result callback may show
        // again from inside its own slot's callback.
        p->slot = std::make_unique<AdSlot>(world_, kNetwork, kind, game_id_);
        p->slot->on_failed = [this, p](const std::string&) {
            std::weak_ptr<bool> alive = alive_;
            hub_.deliver(retry_seconds, [p, alive] {
                if (!alive.expired() && p->slot->state() == AdSlot::State::Failed) p->slot->load();
            });
        };
        p->slot->on_closed = [p](ShowResult r) {
            auto callback = std::move(p->pending);
            p->pending = nullptr;
            p->slot->load();
            if (callback) callback(r);
        };
        p->slot->load();
    }
}

bool UnityAds::is_ready(const std::string& placement_id) {
    hub_.record(kNetwork, "isReady", {placement_id});
    auto it = placements_.find(placement_id);
    return it != placements_.end() && it->second.slot->loaded();
}

void UnityAds::show(const std::string& placement_id, ShowParams params) {
    hub_.record(kNetwork, "show", {placement_id});
    auto it = placements_.find(placement_id);
    if (it == placements_.end() || !it->second.slot->loaded())
        return fail_later(std::move(params.result_callback));
    it->second.pending = std::move(params.result_callback);
    it->second.slot->show();
}

void UnityAds::fail_later(std::function<void(ShowResult)> callback) {
    if (!callback) return;
    std::weak_ptr<bool> alive = alive_;
    hub_.deliver(0, [alive, callback = std::move(callback)] {
        if (!alive.expired()) callback(ShowResult::Failed);
    });
}

UnityAds& unity_ads(engine::World& world) {
    return world.service<UnityAds>();
}

}  // namespace sdk::unity_ads
