/*
 * Plays short scenes on a shooting range and checks how enemies and civilians notice, move, shoot
 * and die. The fixture supplies the world and the builders for the player's rig, enemies and
 * boxes; tests that need a fresh world for each case make a Stage instead. A test moves the player
 * or fires the gun, steps the clock, then reads state, position, health or the playing clip.
 * Frames run at 60 a second and an enemy looks around once per 0.2 s, so a change in the scene is
 * given 13 frames to be noticed.
 */
#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "platform/render/skinned_model.hpp"
#include "platform/shooter/character_animator.hpp"
#include "range.hpp"

using namespace shootertest;
using State = EnemyAI::State;

namespace {

TEST_F(KitRange, EnemyIdlesApproachesThenStandsAndShoots) {
    Rig r = rig({0, 0, 60});
    EnemyAI* e = enemy({});
    e->hit_chance = 0;
    frames(30);
    EXPECT_EQ(e->state(), State::Idle) << "60 units is beyond sight";
    expect_near(e->transform().position(), {}, 1e-6f);

    r.root->transform().set_position({0, 0, 30});
    frames(13);  // one think interval and a frame
    EXPECT_EQ(e->state(), State::Approach);
    const float z = e->transform().position().z;
    EXPECT_GT(z, 0);
    frames(60);
    EXPECT_NEAR(e->transform().position().z - z, 2.5f, 0.05f) << "move_speed units a second";
    EXPECT_NEAR(e->transform().position().y, 0, 1e-4f) << "walks on the ground";
    expect_near(e->transform().forward(), {0, 0, 1}, 1e-4f, "faces the player");

    // The enemy stops at z 12 with the player at z 30, so attack_range is 18 units here. Covering
    // 12 units at 2.5 a second takes 4.8 s, and over 6 s have passed by the check.
    world.run_for(5);
    EXPECT_EQ(e->state(), State::Shoot);
    EXPECT_NEAR(e->transform().position().z, 12, 0.1f) << "stops at attack_range";
    const Vec3 stand = e->transform().position();
    frames(60);
    expect_near(e->transform().position(), stand, 1e-6f, "stands while shooting");

    r.root->transform().set_position({0, 0, 80});
    frames(1);
    EXPECT_EQ(e->state(), State::Search) << "out of range is out of sight at once; it goes to look";
}

TEST_F(KitRange, AWallBetweenBlocksSight) {
    Rig r = rig({0, 0, 20});
    EnemyAI* e = enemy({});
    GameObject* wall = box("Wall", {0, 1.5f, 10}, {6, 4, 0.5f});
    world.run_for(1);
    EXPECT_EQ(e->state(), State::Idle);
    expect_near(e->transform().position(), {}, 1e-6f);

    wall->set_active(false);
    frames(13);
    EXPECT_EQ(e->state(), State::Approach);
    wall->set_active(true);
    frames(13);
    EXPECT_FALSE(e->sees_player());
    EXPECT_EQ(e->state(), State::Search) << "walks to where it saw the player last";
    (void)r;
}

TEST_F(KitRange, SightChecksAreSpreadOverTheThinkInterval) {
    Rig r = rig({0, 0, 500});
    std::vector<EnemyAI*> squad;
    for (int i = 0; i < 8; ++i) squad.push_back(enemy({static_cast<float>(i) * 2 - 7, 0, 0}));
    frames(30);
    r.root->transform().set_position({0, 0, 30});
    // Holds the frame on which each enemy first left Idle, counted from the player's jump into
    // range; -1 means not yet.
    std::vector<int> first_seen(squad.size(), -1);
    for (int f = 1; f <= 30; ++f) {
        frames(1);
        for (std::size_t i = 0; i < squad.size(); ++i)
            if (first_seen[i] < 0 && squad[i]->state() != State::Idle) first_seen[i] = f;
    }
    for (int f : first_seen) {
        EXPECT_GE(f, 1);
        EXPECT_LE(f, 13) << "each looks once per think_interval (0.2 s)";
    }
    // A set drops repeats, so its size is the number of different frames: eight enemies must
    // notice on at least four.
    EXPECT_GE(std::set<int>(first_seen.begin(), first_seen.end()).size(), 4u)
        << "not all in the same frame";
}

struct VolleyCase {
    std::string name{};
    float hit_chance = 0;
    float health_after = 100;
};

TEST_F(KitRange, EnemyShotsHitWithTheirChanceEveryFireInterval) {
    const VolleyCase cases[] = {
        {.name = "always", .hit_chance = 1, .health_after = 90},  // two shots in 2.5 s
        {.name = "never", .hit_chance = 0, .health_after = 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A Stage of its own gives each case a fresh world and a player at 100 health; two hits of
        // 5 leave 90.
        Stage r;
        Rig rig = r.rig({0, 0, 10});
        EnemyAI* e = r.enemy({});
        e->hit_chance = c.hit_chance;
        e->fire_interval = 1;
        e->damage = 5;
        r.world.run_for(2.5);
        EXPECT_EQ(e->state(), State::Shoot);
        EXPECT_EQ(rig.player->health, c.health_after);
    }
}

TEST_F(KitRange, EnemyHitChanceDrawsFromTheSeededRandom) {
    auto hits_with_seed = [](std::uint64_t seed) {
        Stage r;
        r.dev.random().seed(seed);
        Rig rig = r.rig({0, 0, 10});
        // Health far above what 100 shots can take keeps the player alive, and with a damage of 1
        // the health lost is the number of hits.
        rig.player->health = rig.player->max_health = 10000;
        EnemyAI* e = r.enemy({});
        e->hit_chance = 0.5f;
        e->fire_interval = 0.1f;
        e->damage = 1;
        r.world.run_for(10.1);  // about 100 shots
        return static_cast<int>(10000 - rig.player->health);
    };
    const int hits = hits_with_seed(7);
    // At a chance of one half, 100 shots give about 50 hits with a standard deviation of 5, so 30
    // to 70 leaves four deviations either way.
    EXPECT_GT(hits, 30);
    EXPECT_LT(hits, 70);
    EXPECT_EQ(hits_with_seed(7), hits) << "a seeded run repeats";
}

TEST_F(KitRange, EnemiesThatKillThePlayerReportOnceAndStop) {
    Rig r = rig({0, 0, 10});
    std::vector<EnemyAI*> squad;
    for (int i = 0; i < 3; ++i) {
        squad.push_back(enemy({static_cast<float>(i) * 2 - 2, 0, 0}));
        squad.back()->hit_chance = 1;
        squad.back()->damage = 40;
        squad.back()->fire_interval = 0.5f;
    }
    world.run_for(3);
    EXPECT_TRUE(r.player->restarting());
    EXPECT_EQ(receiver.fails, 1);
    EXPECT_EQ(world.time_scale(), 0);
    // The player's death halted time; it is set going again so that the enemies could fire and
    // report once more if they still took the dead player for a target.
    world.set_time_scale(1);
    world.run_for(2);
    EXPECT_EQ(receiver.fails, 1);
    for (auto* e : squad) EXPECT_EQ(e->state(), State::Idle) << "a dead player is not a target";
}

TEST_F(KitRange, AShotEnemyLeavesItsGroupInTheSameFrameFallsAndIsRemovedLater) {
    Rig r = rig();
    r.gun()->damage = 25;
    GameObject* group = object("Group", {});
    EnemyAI* front = enemy({0, 0, 10}, group);
    enemy({5, 0, 30}, group);
    enemy({-5, 0, 30}, group);
    for (GameObject* g : group->children()) {
        g->get_component<EnemyAI>()->health = 50;
        g->get_component<EnemyAI>()->sight_range = 0;  // keep them still
    }
    // A weak reference tells when the object is gone; front is a plain pointer and must not be
    // read after that.
    engine::Weak<GameObject> front_object = &front->game_object();
    front->game_object().add_component<shooter::CharacterAnimator>();
    GameObject* model = object("Model", {0, 0, 10});
    model->set_parent(&front->game_object(), true);
    auto* body = model->add_component<render::SkinnedModel>();
    body->model = "models/soldier_helmet.glb";
    body->awake();
    frames(1);

    std::vector<std::size_t> at_frame_end;
    // The count is taken inside each frame, at its end, so a removal put off to the next frame
    // would show as 3 in the second sample.
    world.add_frame_hook(engine::FramePhase::End,
                         [&](engine::World&) { at_frame_end.push_back(group->child_count()); });
    r.press();
    frames(1);
    EXPECT_EQ(front->health, 25);
    EXPECT_EQ(front->state(), State::Idle);
    r.press();
    frames(1);
    ASSERT_EQ(at_frame_end.size(), 2u);
    EXPECT_EQ(at_frame_end[0], 3u);
    EXPECT_EQ(at_frame_end[1], 2u) << "gone from the group before the frame ends";
    EXPECT_EQ(group->child_count(), 2u);
    ASSERT_TRUE(front_object) << "the body stays a while";
    world.run_for(1.5);
    // The object stays upright; its model's death clip lays the body down, the weapon apart.
    EXPECT_GT(front->transform().up().y, 0.99f);
    const render::Model& m = *body->data();
    const auto joints = body->posed().model_space();
    EXPECT_EQ(body->animator().base_clip(), m.clip_index("death"));
    EXPECT_LT(joints[static_cast<std::size_t>(m.skeleton.find("head"))].translation().y, 0.4f)
        << "lying down";
    EXPECT_LT(joints[static_cast<std::size_t>(m.skeleton.find("weapon"))].translation().y, 0.1f)
        << "dropped";
    // With the 1.5 s already run this goes past body_time counted from the death, so only the weak
    // reference is read from here on.
    world.run_for(front->body_time);
    EXPECT_FALSE(front_object) << "removed after body_time";
}

TEST_F(KitRange, TheBodyShowsWhatTheEnemyDoes) {
    Rig r = rig({0, 0, 60});
    EnemyAI* e = enemy({});
    e->hit_chance = 0;
    e->move_speed = 1.2f;  // a walk; faster ones run
    e->game_object().add_component<shooter::CharacterAnimator>();
    GameObject* model = object("Model", {}, 0, &e->game_object());
    auto* body = model->add_component<render::SkinnedModel>();
    body->model = "models/soldier_cap.glb";
    // awake is called by hand once the model's name is set, since data() is read on the next line.
    body->awake();
    const render::Model& m = *body->data();
    const render::Animator& a = body->posed();
    frames(30);
    EXPECT_EQ(a.base_clip(), m.clip_index("idle"));
    r.root->transform().set_position({0, 0, 30});
    frames(40);
    ASSERT_EQ(e->state(), State::Approach);
    EXPECT_EQ(a.base_clip(), m.clip_index("walk"));
    // At 1.2 units a second, the 12 units from z 0 to where the enemy stops take 10 s; 15 s leaves
    // room to spare.
    world.run_for(15);
    ASSERT_EQ(e->state(), State::Shoot);
    EXPECT_EQ(a.base_clip(), m.clip_index("aim"));
    bool fired = false;
    // Shots come at intervals and the kick is an overlay that may soon be over, so each frame is
    // looked at, for up to two seconds.
    for (int f = 0; f < 120 && !fired; ++f) {
        frames(1);
        fired = a.overlay_clip() == m.clip_index("fire");
    }
    EXPECT_TRUE(fired) << "each shot kicks the upper body";
}

TEST_F(KitRange, ADeadEnemyIgnoresDamageAndStopsBlockingShots) {
    Rig r = rig();
    EnemyAI* e = enemy({0, 0, 10});
    e->sight_range = 0;
    auto* behind = box("Behind", {0, 1.6f, 20}, {1, 1, 1})->add_component<Target>();
    frames(1);
    // 150 against 100 health leaves -50; the later 10 must not count, or it would read -60.
    e->apply_damage(150, nullptr);
    EXPECT_TRUE(e->dead());
    EXPECT_EQ(e->state(), State::Dead);
    EXPECT_EQ(e->game_object().parent(), nullptr);
    e->apply_damage(10, nullptr);
    EXPECT_EQ(e->health, -50);
    EXPECT_FALSE(e->game_object().get_component<physics::CapsuleCollider>()->enabled())
        << "colliders off at once";
    r.press();  // the same frame's shot goes through the body
    frames(1);
    EXPECT_EQ(behind->hits, 1);
}

TEST_F(KitRange, SeesOnlyInsideItsViewConeAndHearsShotsBehindIt) {
    Rig r = rig({0, 0, -10});  // behind the enemy, which faces +z
    r.gun()->shell_pool = -1;
    EnemyAI* e = enemy({});
    // The shooter stands 10 units behind, out of the view cone but well inside this hearing range.
    e->hearing_range = 30;
    world.run_for(1);
    EXPECT_FALSE(e->sees_player()) << "behind it";
    EXPECT_EQ(e->state(), State::Idle);

    r.press();  // the shot misses, but it is heard
    world.run_for(1);
    EXPECT_TRUE(e->sees_player()) << "turned toward the shot and saw the shooter";
    EXPECT_NE(e->state(), State::Idle);
}

// The cone is tested at its edge, either side, not only straight ahead and straight behind.
TEST(EnemySight, TheViewConeEndsAtHalfTheViewAngleEitherSide) {
    struct Case {
        float degrees;  // the player's bearing from the enemy's forward
        bool seen;
    };
    // A view angle of 90 degrees reaches 45 to either side, so 43 is just inside and 47 just
    // outside.
    for (const Case c : {Case{43, true}, Case{-43, true}, Case{47, false}, Case{-47, false},
                         Case{0, true}, Case{180, false}}) {
        SCOPED_TRACE(testing::Message() << c.degrees << " degrees");
        Stage s;
        const float a = c.degrees * 3.14159265f / 180.0f;
        // Forward is +z, so the sine gives x and the cosine z: 43 degrees puts the player at about
        // (6.8, 0, 7.3), 10 units away.
        s.rig({10 * std::sin(a), 0, 10 * std::cos(a)});
        EnemyAI* e = s.enemy({});
        e->view_angle = 90;
        e->hearing_range = 0;
        s.world.run_for(0.5);
        EXPECT_EQ(e->sees_player(), c.seen);
    }
}

// Another enemy is no cover: the one behind sees through the line of its own side, and its
// shots reach the player.
TEST_F(KitRange, OfTwoEnemiesInALineTheOneBehindAlsoSeesAndShoots) {
    Rig r = rig({0, 0, 14});
    EnemyAI* front = enemy({0, 0, 4});
    EnemyAI* behind = enemy({0, 0, 0});
    for (EnemyAI* e : {front, behind}) {
        e->reaction_time = 0.1f;
        e->fire_interval = 0.2f;
        e->damage = 1;
        e->attack_range = 30;  // both stand where they are
    }
    // Only the one behind can hit, so any health the player loses was taken past the one in front.
    front->hit_chance = 0;
    behind->hit_chance = 1;
    world.run_for(1.5);
    EXPECT_TRUE(front->sees_player());
    EXPECT_TRUE(behind->sees_player());
    EXPECT_EQ(behind->state(), State::Shoot);
    EXPECT_LT(r.player->health, 100) << "the shots of the one behind land";
    EXPECT_EQ(front->health, 100) << "and do not hit the one in front";
}

TEST_F(KitRange, NoShotBeforeTheReactionTimeAndNoneThroughCover) {
    Rig r = rig({0, 0, 10});
    EnemyAI* e = enemy({});
    e->hit_chance = 1;
    e->fire_interval = 0.1f;
    // Without the reaction time, shots 0.1 s apart would have landed about ten times in the first
    // second.
    e->reaction_time = 1.0f;
    e->damage = 1;
    world.run_for(1.0);
    EXPECT_EQ(r.player->health, 100) << "still reacting";
    world.run_for(0.5);
    EXPECT_LT(r.player->health, 100);

    // It keeps believing it sees the player; the wall takes the shots.
    e->think_interval = 1000;
    // These frames let a look that was already due, at most 12 frames away, take place; the next
    // is 1000 s off, so the wall goes up unnoticed.
    frames(15);
    const float before = r.player->health;
    box("Wall", {0, 1.5f, 5}, {6, 4, 0.3f});
    world.run_for(2);
    EXPECT_EQ(r.player->health, before);
}

// ---- civilians --------------------------------------------------------------------------------

TEST_F(KitRange, CivilianWalksItsPathInALoop) {
    GameObject* o = object("Civ", {0, 0, 0}, physics::layer::kCivil);
    o->set_tag(shooter::kCivilTag);
    auto* c = o->add_component<shooter::Civilian>();
    c->walk_speed = 1;
    c->path = {{0, 0, 0}, {2, 0, 0}};
    frames(60);
    expect_near(o->transform().position(), {1, 0, 0}, 0.05f);
    expect_near(o->transform().forward(), {1, 0, 0}, 1e-4f, "faces where it walks");
    // The far end is reached after 2 s at one unit a second; a third second brings it back to x 1,
    // now facing the other way.
    frames(60);
    expect_near(o->transform().position(), {2, 0, 0}, 0.05f);
    frames(60);
    expect_near(o->transform().position(), {1, 0, 0}, 0.05f, "on its way back");
    expect_near(o->transform().forward(), {-1, 0, 0}, 1e-4f);
    world.set_time_scale(0);
    frames(60);
    expect_near(o->transform().position(), {1, 0, 0}, 0.05f, "halted");
}

TEST_F(KitRange, CivilianRunsFromGunfireThenGoesBackToItsPath) {
    Rig r = rig({0, 0, -10});
    GameObject* o = object("Civ", {0, 0, 0}, physics::layer::kCivil);
    o->set_tag(shooter::kCivilTag);
    auto* c = o->add_component<shooter::Civilian>();
    c->flee_time = 2;
    frames(2);
    r.press();
    frames(60);
    EXPECT_TRUE(c->fleeing());
    EXPECT_GT(o->transform().position().z, 2.5f) << "away from the shooter";
    // With the 60 frames this makes 2.5 s since the shot, past flee_time, and no second shot was
    // fired.
    world.run_for(1.5);
    EXPECT_FALSE(c->fleeing());
}

TEST_F(KitRange, CivilianWithoutAPathStandsAndAnUntaggedOneIsReported) {
    // The capture has to start before the object is made, or a report given as the component
    // starts up could be missed.
    testsupport::LogCapture log;
    GameObject* o = object("Bystander", {3, 0, 3});
    o->add_component<shooter::Civilian>();
    frames(60);
    expect_near(o->transform().position(), {3, 0, 3}, 1e-6f);
    EXPECT_TRUE(log->contains("Civilian \"Bystander\": object is not tagged \"Civil\""));
}

}  // namespace
