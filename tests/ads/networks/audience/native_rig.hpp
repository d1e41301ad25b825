/*
 * Builds the world in which the panel and strip tests run and gives them short ways to place
 * components, force network answers and read back what was asked. Each test gets a fresh content
 * folder and world, with types registered and identifiers filled in by the constructor before
 * SetUp opens a scene. The helpers change the world that the fixture holds, and the journal
 * readers see everything since the last clear, so tests clear the journal where a new count
 * starts. Visibility checks go through the content_of overloads, which lets the same templates
 * serve panels and strips.
 */
#pragma once
// An ad world whose content folder has two scenes (positions 0 and 1, each with a screen and
// two inactive stand-by objects) and the native templates, every native identifier set to
// "<placement>-<n>", and helpers that read the two SDK journals.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ad_world.hpp"
#include "admob_of.hpp"
#include "ads/mediation/adscaller.hpp"
#include "ads/networks/admob/register.hpp"
#include "ads/networks/audience/native_ads.hpp"
#include "ads/networks/audience/native_banner.hpp"
#include "ads/networks/audience/register.hpp"
#include "platform/sdk/audience_network.hpp"
#include "platform/ui/ui.hpp"

namespace nativetest {

namespace fb = sdk::audience;
using Strings = std::vector<std::string>;
using ads::AdConfigValues;
using ads::NativePlacement;

// Pointers to members let a loop reach the settings of each placement: config.*p.first is
// audience_native_pause_id when p is the Pause row.
struct PlacementCase {
    NativePlacement place;
    const char* name;
    // When this setting is true the placement goes to the AdMob rectangle and does not ask for a
    // native ad.
    bool AdConfigValues::*to_rectangle;
    std::string AdConfigValues::*first;
    std::string AdConfigValues::*second;
    std::string AdConfigValues::*third;
};

inline const PlacementCase kPlacements[] = {
    {NativePlacement::NativeMain, "NativeMain", &AdConfigValues::native_enabled,
     &AdConfigValues::audience_native_id, &AdConfigValues::audience_native_id_2,
     &AdConfigValues::audience_native_id_3},
    {NativePlacement::Loading, "Loading", &AdConfigValues::native_loading_enabled,
     &AdConfigValues::audience_native_loading_id, &AdConfigValues::audience_native_loading_id_2,
     &AdConfigValues::audience_native_loading_id_3},
    {NativePlacement::Pause, "Pause", &AdConfigValues::native_pause_enabled,
     &AdConfigValues::audience_native_pause_id, &AdConfigValues::audience_native_pause_id_2,
     &AdConfigValues::audience_native_pause_id_3},
    {NativePlacement::Success, "Success", &AdConfigValues::native_success_enabled,
     &AdConfigValues::audience_native_success_id, &AdConfigValues::audience_native_success_id_2,
     &AdConfigValues::audience_native_success_id_3},
    {NativePlacement::Fail, "Fail", &AdConfigValues::native_fail_enabled,
     &AdConfigValues::audience_native_fail_id, &AdConfigValues::audience_native_fail_id_2,
     &AdConfigValues::audience_native_fail_id_3},
    {NativePlacement::Exit, "Exit", &AdConfigValues::native_exit_enabled,
     &AdConfigValues::audience_native_exit_id, &AdConfigValues::audience_native_exit_id_2,
     &AdConfigValues::audience_native_exit_id_3},
};

// Scenes "First" (position 0) and "Second" (position 1), and copies of the native templates.
inline std::string write_content(const testsupport::TempDir& dir) {
    namespace fs = std::filesystem;
    // The output streams below do not create directories, so these must exist first.
    fs::create_directories(dir / "scenes");
    fs::create_directories(dir / "prefabs");
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // world is built from this folder.
    std::ofstream(dir / "scenes.json")
        << R"({"scenes": [{"name": "First", "file": "scenes/first.json"},
                          {"name": "Second", "file": "scenes/second.json"}]})";
    // Both scenes get the same objects, so a difference in behaviour between them can come only
    // from name or position.
    const char* screen = R"({"objects": [{"name": "Screen", "children": [
        {"name": "AdIcon", "active": false}, {"name": "NativeBanner", "active": false}]}]})";
    std::ofstream(dir / "scenes/first.json") << screen;
    std::ofstream(dir / "scenes/second.json") << screen;
    for (const char* prefab : {"NativePanel.json", "NativeBannerStrip.json"})
        fs::copy_file(fs::path(ADGAME_CONTENT_DIR) / "prefabs" / prefab, dir / "prefabs" / prefab);
    return dir.path().string();
}

class NativeRig : public ::testing::Test {
  protected:
    // The order of these members matters: the initializer of w writes into content_dir, and world
    // and config refer into w. Destruction runs in reverse, so the folder outlives the world.
    testsupport::TempDir content_dir;
    testsupport::AdWorld w{write_content(content_dir)};
    engine::World& world = w.world();
    ads::ReaderXMLController& config = w.config();
    testsupport::LogCapture log;
    // The scene owns these three objects; open_scene sets the pointers again each time it loads
    // one.
    engine::GameObject* screen = nullptr;
    engine::GameObject* adicon = nullptr;
    engine::GameObject* baner = nullptr;

    // Runs before SetUp, so the component types are known by the time a scene is loaded or a
    // template is placed.
    NativeRig() {
        ui::register_ui_types();
        ads::register_audience_types();  // the banner chain starts here, as in the game
        ads::register_native_types();
        ads::register_admob_types();
        for (const auto& p : kPlacements) {
            config.*p.first = std::string(p.name) + "-1";
            config.*p.second = std::string(p.name) + "-2";
            config.*p.third = std::string(p.name) + "-3";
        }
        config.audience_native_banner_id = "strip-1";
        config.audience_native_banner_id_2 = "strip-2";
        config.audience_native_banner_id_3 = "strip-3";
        config.admob_rectangle_id = "rec-unit";
    }
    // Starts at position 1, because at position 0 the NativeMain panel loads a native ad whatever
    // its switch says.
    void SetUp() override { open_scene("Second"); }

    // Returns void because ASSERT_TRUE leaves the function with a plain return. If the load fails,
    // the three pointers keep their old values.
    void open_scene(const std::string& name) {
        ASSERT_TRUE(world.load_scene_now(name)) << world.last_error();
        screen = world.find("Screen");
        adicon = screen->find_child("AdIcon");
        baner = screen->find_child("NativeBanner");
    }

    // Without stand-by objects several panels can be up at once and not share them. A failed
    // placement is reported but does not stop the test, and the null pointer is returned.
    ads::AudienceNativeAds* panel(NativePlacement place, bool with_stand_by = true) {
        auto* p =
            ads::AudienceNativeAds::place(world, screen, place, with_stand_by ? adicon : nullptr,
                                          with_stand_by ? baner : nullptr);
        EXPECT_NE(p, nullptr) << world.last_error();
        return p;
    }
    ads::AudienceNativeBanner* strip() {
        auto* s = ads::AudienceNativeBanner::place(world, screen);
        EXPECT_NE(s, nullptr) << world.last_error();
        return s;
    }
    // Destroys the whole object, not just the component, and flushes so that it is gone on return.
    // The pointer passed in must not be used again.
    void remove(engine::Component* c) {
        world.destroy(&c->game_object());
        world.flush();
    }

    // The AdMob caller, after its own first rectangle request has been answered.
    ads::Adscaller* caller(bool rectangle_fills) {
        // Forced before the caller is added, because the load it is meant for is the caller's own
        // first one, answered within the two frames below.
        w.networks().force_next_load("admob", rectangle_fills);
        auto* c = w.add<ads::Adscaller>();
        w.frames(2);
        EXPECT_EQ(admob_of(c)->rectangle_ready, rectangle_fills);
        return c;
    }

    void fail_next_fb_loads(int n) {
        // Each call queues one answer. With n = 2 the next two loads fail and the third is left to
        // the network's usual behaviour.
        for (int i = 0; i < n; ++i) w.networks().force_next_load(fb::kNetwork, false);
    }
    void fb_latency(double seconds) {
        // Replaces the whole profile; only the second field varies here.
        w.networks().set_profile(fb::kNetwork, sdk::NetworkProfile{1, seconds, 1, 1});
    }
    fb::Runtime& fb_runtime() { return world.service<fb::Runtime>(); }

    // First arguments (the placement identifiers) of one Audience Network operation.
    Strings fb_ids(const std::string& operation) {
        Strings out;
        // An entry without arguments gives an empty string and is not skipped, so the size of the
        // list equals the number of operations, as fb_count requires.
        for (auto& e : w.journal().for_network(fb::kNetwork))
            if (e.operation == operation) out.push_back(e.args.empty() ? std::string() : e.args[0]);
        return out;
    }
    std::size_t fb_count(const std::string& operation) { return fb_ids(operation).size(); }
    // Medium-rectangle operations of the AdMob SDK: "loadBanner", "showBanner", "hideBanner".
    std::size_t rectangle(const std::string& operation) {
        std::size_t n = 0;
        // The size is tested before args[1] is read, since an entry may have fewer arguments.
        // Operations for other formats are not counted.
        for (auto& e : w.journal().for_network("admob"))
            if (e.operation == operation && e.args.size() > 1 && e.args[1] == "medium_rectangle")
                ++n;
        return n;
    }
};

// The objects a panel or strip switches on and off together.
inline std::vector<engine::GameObject*> content_of(const ads::AudienceNativeAds& p) {
    // Each reference is dereferenced here, so a panel built without content elements must not be
    // passed in.
    return {&p.advertiser_name.get()->game_object(),
            &p.social_context.get()->game_object(),
            &p.body.get()->game_object(),
            p.media_view.get(),
            p.icon_image.get(),
            &p.call_to_action_button.get()->game_object()};
}
// Unlike a panel, a strip switches its sponsored label together with the rest.
inline std::vector<engine::GameObject*> content_of(const ads::AudienceNativeBanner& s) {
    return {&s.advertiser_name.get()->game_object(), &s.sponsored.get()->game_object(),
            s.icon_image.get(), &s.call_to_action_button.get()->game_object()};
}

template <class T>
bool content_shown(const T& c) {
    // Looks at the parents too, so content that is switched on inside a hidden panel does not
    // count as shown.
    for (auto* o : content_of(c))
        if (!o->active_in_hierarchy()) return false;
    return true;
}
template <class T>
bool content_hidden(const T& c) {
    // Looks only at each object's own switch, so a hidden parent is not enough. This is not the
    // opposite of content_shown: with half the objects on, both return false.
    for (auto* o : content_of(c))
        if (o->active_self()) return false;
    return true;
}
template <class T>
float background_alpha(const T& c) {
    // The template keyword is needed because the type of c depends on T. The object must carry an
    // Image, whose pointer is used unchecked.
    return c.game_object().template get_component<ui::Image>()->color.a;
}

// About 0.392. It comes from a division, so tests compare it with EXPECT_FLOAT_EQ, while the
// hidden value of exactly 0 can also use EXPECT_EQ.
inline constexpr float kShownAlpha = 100.0f / 255.0f;

}  // namespace nativetest
