/*
 * Checks what entering level selection does with an ads caller present and without one. With one,
 * the placement component resumes time and leads through the manager to an AdMob interstitial.
 * Without one, loading the menu scene makes the caller object, unless a flag on the configuration
 * controller says that is already under way.
 */
#include "ads/mediation/placements.hpp"

#include <gtest/gtest.h>

#include "caller_world.hpp"

using ads::Adscaller;
using adscallertest::CallerWorld;

namespace {

TEST_F(CallerWorld, LevelSelectionResumesTimeAndAsksForTheLevelSelectionInterstitial) {
    w.set_order(0, "admob");
    caller();
    manager();
    w.run(0.5);
    // Time stops only after the interstitial has had half a second to load, so the one shown below
    // was ready beforehand.
    w.world().set_time_scale(0);

    w.world().create_object("Levelselection")->add_component<ads::Levelselectionprefab>();
    w.frames(1);
    EXPECT_EQ(w.world().time_scale(), 1.0f);
    EXPECT_EQ(admob("showInterstitial"), 1u);
}

struct MakeCase {
    const char* name;
    bool already_under_way;  // the loading chain has flagged the ads-caller object
    bool made;
};

class LevelSelectionWithoutCaller : public CallerWorld,
                                    public ::testing::WithParamInterface<MakeCase> {
  protected:
    void SetUp() override {
        // The configuration controller lives across scenes, as its start-up object makes it.
        w.world().keep_alive(&w.config().game_object());
        w.config().ads_caller_prefab = engine::PrefabRef{"AdsCaller"};
    }
    void enter(const std::string& scene) {
        ASSERT_TRUE(w.world().load_scene_now(scene)) << w.world().last_error();
        w.frames(1);
    }
};

TEST_P(LevelSelectionWithoutCaller, MakesTheAdsCallerObjectUnlessItIsUnderWay) {
    const auto& c = GetParam();
    // The flag alone decides: when it is set, no caller is made even though none exists.
    w.config().ads_caller_made = c.already_under_way;
    enter("Menu");
    EXPECT_TRUE(w.config().ads_caller_made);
    ASSERT_EQ(Adscaller::instance != nullptr, c.made);
    if (!c.made) return;

    Adscaller* made = Adscaller::instance;
    // Leaving and coming back runs the check again with the flag now set, so the count stays at
    // one.
    enter("Gameplay");
    enter("Menu");
    EXPECT_EQ(Adscaller::instance, made) << "kept across scenes";
    EXPECT_EQ(w.world().find_objects_of_type<Adscaller>().size(), 1u) << "never made twice";
}

INSTANTIATE_TEST_SUITE_P(Cases, LevelSelectionWithoutCaller,
                         ::testing::Values(MakeCase{"not_yet_made", false, true},
                                           MakeCase{"under_way", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
