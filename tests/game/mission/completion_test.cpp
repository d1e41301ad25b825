/*
 * Checks how a mission comes to be completed: by an emptied enemy group, by a placeholder child
 * coming first, by a released actor and by standing on an extraction point. Tests build small
 * object groups in a mission world, run frames or seconds, then read the completion panel, the
 * stored cash and the log. The panel's visibility stands for the outcome, and completion halts
 * game time, so a test that goes on waiting must first hide the panel and restore the time scale.
 * Actor adds a wired helicopter whose delayed events are checked on either side of their limits.
 */
#include "game/mission/completion.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mission_world.hpp"
#include "platform/physics/colliders.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/shooter/kit_world.hpp"
#include "platform/shooter/shooter.hpp"
#include "platform/ui/text.hpp"

using game::CivilController;
using game::EnemyCounterScripts;
using game::GameManager;
using game::LevelComplete;
using missiontest::MissionWorld;

namespace {

// A mission at level 1 (the highest unlocked) with an extra group object to hang reporters on.
class Completion : public MissionWorld {
  protected:
    void SetUp() override { enter(1, 1); }

    // Children are created in the order given, so the first name becomes child(0). The completion
    // trigger's tests depend on that order, since the placeholder counts once it is the first
    // child.
    engine::GameObject* group(const std::vector<std::string>& children) {
        auto* g = world.create_object("Group");
        for (auto& name : children) world.create_object(name, g);
        return g;
    }
    bool completed() { return on("levevcompletee"); }
    // Puts the game back in play and hides the panel, so a second report would show again.
    void clear_outcome() {
        // The manager's own record of the completion is left as it is; what the player sees is
        // reset. Without the time scale going back to 1 the halted game clock would stand still
        // and a delayed second report could not come due.
        object("levevcompletee")->set_active(false);
        world.set_time_scale(1);
    }
};

// ---- enemy counter --------------------------------------------------------------------------

TEST_F(Completion, EnemyGroupThatStartsEmptyCompletesOnItsFirstFrameOnce) {
    auto* counter = group({})->add_component<EnemyCounterScripts>();
    // Before its first frame the counter holds 1 rather than 0, although the group has no
    // children; the real count is taken when the frame runs.
    EXPECT_EQ(counter->alive_enemies, 1);
    world.run_frames(1);
    EXPECT_TRUE(completed());
    EXPECT_TRUE(counter->iscomp);
    EXPECT_EQ(counter->alive_enemies, 0);
    EXPECT_EQ(settings().get_int("Total_Cash"), 500);

    clear_outcome();
    world.run_frames(30);
    EXPECT_FALSE(completed()) << "reported once";
}

TEST_F(Completion, EnemyCounterReportsWhenItsLastEnemyLeaves) {
    auto* g = group({"Enemy A", "Enemy B"});
    auto* counter = g->add_component<EnemyCounterScripts>();
    world.run_frames(1);
    EXPECT_EQ(counter->alive_enemies, 2);

    world.destroy(g->child(0));
    world.run_frames(2);
    EXPECT_EQ(counter->alive_enemies, 1);
    EXPECT_FALSE(completed());

    world.destroy(g->child(0));
    world.run_frames(2);
    EXPECT_EQ(counter->alive_enemies, 0);
    EXPECT_TRUE(completed());
}

TEST_F(Completion, TwoEmptiedCountersBothReportButTheRewardIsPaidOnce) {
    group({})->add_component<EnemyCounterScripts>();
    group({})->add_component<EnemyCounterScripts>();
    world.run_frames(3);
    EXPECT_TRUE(completed());
    EXPECT_EQ(settings().get_int("Total_Cash"), 500);
    EXPECT_EQ(settings().get_int("MaxPlayed"), 2);
}

TEST_F(Completion, ReporterWithoutAManagerSaysSoAndCarriesOn) {
    world.destroy(&gm()->game_object());
    world.run_frames(1);
    ASSERT_EQ(gm(), nullptr);
    group({})->add_component<EnemyCounterScripts>();
    world.run_frames(2);
    EXPECT_TRUE(log->contains("EnemyCounterScripts on \"Group\": no GameManager"));
}

// ---- completion trigger ---------------------------------------------------------------------

TEST_F(Completion, PlaceholderComingFirstCompletesThreeGameSecondsLater) {
    auto* g = group({"Enemy", LevelComplete::kPlaceholder});
    auto* trigger = g->add_component<LevelComplete>();
    world.run_for(5);
    EXPECT_FALSE(trigger->isfaild);

    world.destroy(g->child(0));  // the last enemy dies
    // Despite its name, isfaild turns true when the placeholder has been found in first place.
    // From there about 2.83 seconds pass before the first panel check, two frames plus 2.8, and
    // about 3.13 before the second, which brackets the three-second delay.
    world.run_frames(2);
    EXPECT_TRUE(trigger->isfaild);
    world.run_for(2.8);
    EXPECT_FALSE(completed());
    world.run_for(0.3);
    EXPECT_TRUE(completed());

    clear_outcome();
    world.run_for(4);
    EXPECT_FALSE(completed()) << "the trigger reports once";
}

TEST_F(Completion, TriggerWithoutThePlaceholderFirstNeverReports) {
    struct Case {
        const char* name;
        std::vector<std::string> children;
    };
    // The name has to match exactly: a lower-case spelling and one with a number appended are both
    // refused, as is the right name in second place.
    const std::vector<Case> cases = {
        {"no_children", {}},
        {"enemies_left", {"Enemy", LevelComplete::kPlaceholder}},
        {"other_name", {"emptyenemy"}},
        {"name_with_suffix", {"EmptyEnemy (1)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* trigger = group(c.children)->add_component<LevelComplete>();
        world.run_for(5);
        EXPECT_FALSE(trigger->isfaild);
        EXPECT_FALSE(completed());
        world.destroy(&trigger->game_object());
    }
}

// ---- scripted actor -------------------------------------------------------------------------

class Actor : public Completion {
  protected:
    CivilController* actor = nullptr;
    physics::Rigidbody* body = nullptr;

    void SetUp() override {
        Completion::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so without this
        // check the code below would go on with a mission that failed to open.
        if (HasFatalFailure()) return;
        auto* dest = world.create_object("Destination");
        dest->transform().set_position({0, 0, 20});
        auto* o = world.create_object("Helicopter");
        body = o->add_component<physics::Rigidbody>();
        body->use_gravity = false;
        body->is_kinematic = true;
        actor = o->add_component<CivilController>();
        actor->speed = 6;
        actor->arrival_distance = 5;
        actor->destination = dest;
        // The three objects start hidden, which lets a test see the actor switch them on. The id
        // is compared as a std::string so that text and not addresses decide, and the conditional
        // yields the chosen field itself, which then receives the pointer; the last branch takes
        // Message.
        for (const char* id : {"Mines", "Fire", "Message"}) {
            auto* p = world.create_object(id);
            p->set_active(false);
            (id == std::string("Mines")  ? actor->mines
             : id == std::string("Fire") ? actor->fire_effect
                                         : actor->msgpanel) = p;
        }
    }
    float z() const { return actor->transform().position().z; }
};

TEST_F(Actor, FirstRunUnhaltsTheGameTakesItsBodyAndShowsTheMessageForFiveSeconds) {
    world.set_time_scale(0);
    world.run_frames(1);
    EXPECT_EQ(world.time_scale(), 1.0f);
    EXPECT_EQ(actor->helicopter_body, body);
    EXPECT_EQ(CivilController::inst, actor);
    EXPECT_TRUE(actor->travelling);
    EXPECT_TRUE(actor->msgpanel->active_self());
    world.run_for(4.9);
    EXPECT_TRUE(actor->msgpanel->active_self());
    world.run_for(0.2);
    EXPECT_FALSE(actor->msgpanel->active_self());
}

TEST_F(Actor, StopsAtTheFirstFrameWithinDistanceAndArmsTheMinesTwoSecondsLater) {
    world.run_frames(1);
    float last = z();
    // The limit of ten seconds ends the loop if the actor never arrives, and the assertion after
    // it then fails instead of the test hanging.
    while (actor->travelling && world.time().time < 10) {
        ASSERT_GT(20 - last, 5.0f) << "still travelling although within distance";
        world.run_frames(1);
        EXPECT_LE(z() - last, 6.0f / 60 + 1e-4f) << "at most speed x frame time";
        last = z();
    }
    ASSERT_FALSE(actor->travelling);
    EXPECT_LE(20 - z(), 5.0f);
    // One frame moves it at most 6 / 60 = 0.1, so stopping in the first frame within 5 units
    // leaves a distance between 4.9 and 5.
    EXPECT_GT(20 - z(), 5.0f - 6.0f / 60 - 1e-4f);

    world.run_for(1.9);
    EXPECT_FALSE(actor->mines->active_self());
    world.run_for(0.2);
    EXPECT_TRUE(actor->mines->active_self());
    EXPECT_NEAR(z(), last, 1e-5f) << "arrived actors stay put";

    actor->start_travelling();
    world.run_frames(30);
    EXPECT_GT(z(), last) << "travelling again";
}

TEST_F(Actor, ReleaseDropsItWithFireAndCompletesTheLevelThreeSecondsLater) {
    world.run_frames(1);
    // Forces and gravity act on a dynamic body, and release is not relied on to make it one. The
    // force is read before a frame runs, while it is still pending.
    body->is_kinematic = false;
    actor->release();
    EXPECT_TRUE(body->use_gravity);
    EXPECT_TRUE(engine::near(body->accumulated_force(), {0, 2, 3}));
    EXPECT_TRUE(actor->fire_effect->active_self());

    world.run_for(2.9);
    EXPECT_FALSE(completed());
    EXPECT_LT(body->velocity.y, 0.0f) << "falling under gravity";
    // The actor destroys itself during the next wait, which leaves the raw pointer dangling; the
    // weak handle can still be asked whether the object exists.
    engine::Weak<engine::GameObject> self = &actor->game_object();
    world.run_for(0.2);
    EXPECT_TRUE(completed());
    EXPECT_FALSE(self) << "the actor destroys itself";
    EXPECT_EQ(CivilController::inst, nullptr);
}

// ---- helpers for level content --------------------------------------------------------------

TEST_F(Completion, HideableObjectKeepsTheFirstHandleAndHidesOnTerror) {
    auto* first = world.create_object("Body A")->add_component<game::HideableBody>();
    auto* second = world.create_object("Body B")->add_component<game::HideableBody>();
    world.run_frames(1);
    EXPECT_EQ(game::HideableBody::instance, first);

    first->remove = true;
    ASSERT_TRUE(first->call_method("terror"));
    EXPECT_FALSE(first->remove);
    EXPECT_FALSE(first->game_object().active_self());
    EXPECT_TRUE(second->game_object().active_self());

    world.destroy(&first->game_object());
    // The second body is still alive, yet instance becomes null: the handle is not passed on.
    world.run_frames(1);
    EXPECT_EQ(game::HideableBody::instance, nullptr);
}

TEST_F(Completion, AnythingEnteringTheZoneEnablesTheEdgeClimbTrigger) {
    auto* climb = world.create_object("Edge");
    auto* edge = climb->add_component<physics::BoxCollider>();
    edge->is_trigger = true;
    edge->set_enabled(false);

    auto* zone = world.create_object("Zone");
    zone->transform().set_position({0, 0, 10});
    zone->add_component<physics::BoxCollider>()->is_trigger = true;
    zone->add_component<game::EdgeClimbTriggerActivate>()->activation_trigger = edge;

    auto* walker = world.create_object("Walker");
    walker->add_component<physics::SphereCollider>();
    world.run_frames(3);
    EXPECT_FALSE(edge->enabled());

    walker->transform().set_position({0, 0, 10});
    world.run_frames(2);
    EXPECT_TRUE(edge->enabled());
}

}  // namespace

// ---- extraction point -----------------------------------------------------------------------

// Standing on the point wins only once the group is down to `most_left`; before, the message
// panel says how many more must go, and the point is no objective yet. A point without a group
// says so.
TEST_F(Completion, ExtractionPointWinsOnceFewEnoughAreLeft) {
    auto* player = object("player");
    player->add_component<shooter::FPSPlayer>();  // the kit's player, whose feet are checked
    auto* g = group({"A", "B", "C"});
    auto* msg = world.create_object("Message");
    msg->add_component<ui::Text>();
    msg->set_active(false);
    auto* point = world.create_object("Point");
    point->transform().set_position({50, 0, 50});
    point->add_component<physics::BoxCollider>()->size = {4, 3, 4};
    point->get_component<physics::BoxCollider>()->is_trigger = true;
    auto* zone = point->add_component<game::ExtractionZone>();
    zone->group = g;
    zone->msgpanel = msg;
    // Three in the group with one allowed to remain makes 3 - 1 = 2 still to go, the number the
    // message shows.
    zone->most_left = 1;
    world.run_frames(2);
    engine::Vec3 objective;
    EXPECT_FALSE(world.service<shooter::KitWorld>().objective(objective));

    player->transform().set_position({50, 0, 50});
    world.run_frames(2);
    EXPECT_FALSE(completed()) << "three left, one allowed";
    EXPECT_TRUE(msg->active_self());
    EXPECT_EQ(msg->get_component<ui::Text>()->text, "Extraction waits: 2 more guards to take down");

    // Both calls come before a frame runs. Whether the first removal shifts the indexes at once or
    // later, they hit two different children, so one is left, which is as many as allowed.
    world.destroy(g->child(0));
    world.destroy(g->child(1));
    world.run_frames(2);
    EXPECT_TRUE(completed());
    EXPECT_TRUE(zone->iscomp);
    EXPECT_FALSE(world.service<shooter::KitWorld>().objective(objective)) << "done with";

    auto* lone = world.create_object("LonePoint");
    lone->add_component<physics::BoxCollider>();
    lone->add_component<game::ExtractionZone>();
    world.run_frames(1);
    EXPECT_TRUE(log->contains("ExtractionZone \"LonePoint\": no group"));
}
