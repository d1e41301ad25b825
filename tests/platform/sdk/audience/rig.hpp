/*
 * Gives tests of the audience network one fixture that turns callbacks into text. The make()
 * method builds an ad of a chosen kind and hangs recording callbacks on it, so a test loads the
 * ad, lets run_until() tick the world and then compares the strings in events. The other view is
 * calls(), which reads the journal and shows what was asked of the network rather than what came
 * back.
 */
#pragma once
// A world with a device on the virtual clock, the "fb" network filling every load after half a
// second, and ads whose callbacks write what happened into `events`.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "phone.hpp"
#include "platform/device/device.hpp"
#include "platform/engine/world.hpp"
#include "platform/sdk/ad_slot.hpp"
#include "platform/sdk/audience_network.hpp"
#include "platform/sdk/journal.hpp"
#include "scratch.hpp"

namespace audience_test {

namespace fb = sdk::audience;
using Events = std::vector<std::string>;

struct Rig : ::testing::Test, testsupport::Phone {
    sdk::AdNetworks& hub = world.service<sdk::AdNetworks>();
    sdk::Journal& journal = world.service<sdk::Journal>();
    engine::GameObject* owner = world.create_object("ads");
    Events events;

    // Runs before the test body, so a load made there already meets this profile.
    void SetUp() override { hub.set_profile(fb::kNetwork, {1.0, 0.5, 3.0, 0.5}); }
    fb::Runtime& runtime() { return world.service<fb::Runtime>(); }

    // The callbacks capture this and append to events, so the rig must outlive their last call.
    // The tag is a prefix that tells ads apart: with tag "a:" a load is recorded as "a:loaded".
    fb::AdCallbacks common(const std::string& tag = "") {
        fb::AdCallbacks c;
        c.loaded = [this, tag] { events.push_back(tag + "loaded"); };
        c.failed = [this, tag](const std::string& e) { events.push_back(tag + "failed:" + e); };
        c.impression_logged = [this, tag] { events.push_back(tag + "impression"); };
        c.clicked = [this, tag] { events.push_back(tag + "clicked"); };
        return c;
    }

    // Any kind of ad, registered with `owner` unless told otherwise, every callback recorded.
    std::shared_ptr<fb::Ad> make(fb::AdKind kind, std::string id = "unit-1", bool registered = true,
                                 const std::string& tag = "") {
        // Stays null until a case assigns it and is dereferenced below, so a new kind needs its
        // own case here as well as an entry in kAllKinds.
        std::shared_ptr<fb::Ad> ad;
        auto base = common(tag);
        switch (kind) {
            case fb::AdKind::Interstitial: {
                auto a = std::make_shared<fb::InterstitialAd>(world, id);
                a->set_callbacks(base);
                ad = a;
                break;
            }
            case fb::AdKind::RewardedVideo: {
                auto a = std::make_shared<fb::RewardedVideoAd>(world, id);
                fb::RewardedVideoCallbacks c;
                // Assigns just the base part, which carries over the four callbacks from common();
                // completed and closed are then added on top.
                static_cast<fb::AdCallbacks&>(c) = base;
                c.completed = [this, tag] { events.push_back(tag + "completed"); };
                c.closed = [this, tag] { events.push_back(tag + "closed"); };
                a->set_callbacks(c);
                ad = a;
                break;
            }
            case fb::AdKind::AdView: {
                auto a = std::make_shared<fb::AdView>(world, id, fb::AdSize::BannerHeight50);
                a->set_callbacks(base);
                ad = a;
                break;
            }
            case fb::AdKind::NativeAd: {
                auto a = std::make_shared<fb::NativeAd>(world, id);
                a->set_callbacks(native(base, tag));
                ad = a;
                break;
            }
            case fb::AdKind::NativeBannerAd: {
                auto a = std::make_shared<fb::NativeBannerAd>(world, id);
                a->set_callbacks(native(base, tag));
                ad = a;
                break;
            }
        }
        if (registered) ad->register_game_object(owner);
        return ad;
    }

    fb::NativeAdCallbacks native(const fb::AdCallbacks& base, const std::string& tag) {
        fb::NativeAdCallbacks c;
        static_cast<fb::AdCallbacks&>(c) = base;
        c.media_downloaded = [this, tag] { events.push_back(tag + "media"); };
        return c;
    }

    // Frames until `event` has happened (at most ten seconds of them).
    void run_until(const std::string& event) {
        // An event already in the list ends the loop at once, so clear events before waiting for a
        // second "loaded". Running out of frames is silent, and the caller has to check that the
        // event came.
        for (int i = 0; i < 600 && std::find(events.begin(), events.end(), event) == events.end();
             ++i)
            world.tick();
    }

    // Operations journaled for the network, as "operation arg1 arg2 ...".
    std::vector<std::string> calls() const {
        std::vector<std::string> out;
        for (auto& e : journal.for_network(fb::kNetwork)) {
            std::string line = e.operation;
            // An entry "load" with arguments "a" and "b" becomes "load a b"; without arguments the
            // bare operation is left.
            for (auto& a : e.args) line += " " + a;
            out.push_back(line);
        }
        return out;
    }
};

inline const fb::AdKind kAllKinds[] = {fb::AdKind::Interstitial, fb::AdKind::RewardedVideo,
                                       fb::AdKind::AdView, fb::AdKind::NativeAd,
                                       fb::AdKind::NativeBannerAd};

}  // namespace audience_test
