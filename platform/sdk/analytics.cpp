/*
 * Journals each attempt to start an analytics session, then keeps the running platform's key.
 */
#include "platform/sdk/analytics.hpp"

#include "platform/device/device.hpp"
#include "platform/engine/world.hpp"
#include "platform/sdk/journal.hpp"

namespace sdk {

void FlurryAnalytics::start_session(const std::string& ios_key, const std::string& android_key) {
    world_.service<Journal>().record("flurry", "startSession", {ios_key, android_key});
    // A world without a device counts as not Android, so it takes the iOS key.
    bool android =
        world_.has_device() && world_.device().platform() == device::RuntimePlatform::Android;
    const std::string& key = android ? android_key : ios_key;
    // Thrown before either member changes, so an earlier session keeps its key.
    if (key.empty()) throw AnalyticsError("analytics: empty API key");
    started_ = true;
    key_ = key;
}

FlurryAnalytics& flurry(engine::World& world) {
    return world.service<FlurryAnalytics>();
}

}  // namespace sdk
