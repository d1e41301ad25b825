#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "probe.hpp"

using namespace enginetest;
using engine::World;

namespace {

struct Lifecycle : ::testing::Test {
    void SetUp() override {
        register_probe();
        // The journal is static and outlives each world, so entries of an earlier test would
        // otherwise show up here.
        journal().clear();
    }
    World world;
};

// Spawns a probe-carrying object from inside its own update, once.
struct Spawner : engine::Component {
    bool done = false;
    void update() override {
        if (done) return;
        done = true;
        auto* o = world().create_object("child");
        auto* p = o->add_component<Probe>();
        // Set after add_component has already run awake and enable, so those two are journalled as
        // "p:" and the later calls as "late:".
        p->label = "late";
        journal().push_back("spawned");
    }
};

TEST_F(Lifecycle, OrderOverTwoFrames) {
    auto* o = world.create_object("a");
    o->add_component<Probe>()->label = "a";  // awake ran inside add_component, before the label
    EXPECT_EQ(journal(), (std::vector<std::string>{"p:awake", "p:enable"}));
    journal().clear();
    world.run_frames(2);
    EXPECT_EQ(journal(),
              (std::vector<std::string>{"a:start", "a:update", "a:late", "a:update", "a:late"}));
}

TEST_F(Lifecycle, ObjectCreatedMidFrameAwakesAtOnceAndStartsBeforeItsFirstUpdate) {
    world.create_object("s")->add_component<Spawner>();
    world.tick();
    EXPECT_EQ(journal(), (std::vector<std::string>{"p:awake", "p:enable", "spawned"}));
    journal().clear();
    world.tick();
    EXPECT_EQ(journal(), (std::vector<std::string>{"late:start", "late:update", "late:late"}));
}

TEST_F(Lifecycle, DisabledComponentAwakesButStartsOnlyWhenEnabled) {
    auto* o = world.create_object("a");
    o->set_active(false);
    auto* p = o->add_component<Probe>();
    p->label = "a";
    EXPECT_TRUE(journal().empty()) << "inactive object: no awake yet";
    p->set_enabled(false);
    o->set_active(true);
    // Activating the object delivers the postponed awake, but no enable, because the component
    // itself is switched off.
    EXPECT_EQ(journal(), (std::vector<std::string>{"a:awake"}));
    world.run_frames(2);
    EXPECT_EQ(p->updates, 0);
    journal().clear();
    p->set_enabled(true);
    world.tick();
    EXPECT_EQ(journal(), (std::vector<std::string>{"a:enable", "a:start", "a:update", "a:late"}));
}

TEST_F(Lifecycle, DeactivatingParentDisablesChildrenAndReactivationDoesNotRestart) {
    auto* parent = world.create_object("parent");
    auto* child = world.create_object("child", parent);
    auto* p = child->add_component<Probe>();
    p->label = "c";
    world.tick();
    journal().clear();
    parent->set_active(false);
    EXPECT_FALSE(child->active_in_hierarchy());
    // active_self is the child's own flag and stays true; active_in_hierarchy also takes the
    // parent into account.
    EXPECT_TRUE(child->active_self());
    world.tick();
    parent->set_active(true);
    world.tick();
    // There is no "c:start": start ran in the first tick and is not repeated on reactivation.
    EXPECT_EQ(journal(), (std::vector<std::string>{"c:disable", "c:enable", "c:update", "c:late"}));
}

TEST_F(Lifecycle, DestroyIsDeferredToTheEndOfTheFrame) {
    struct Killer : engine::Component {
        engine::GameObject* victim = nullptr;
        void update() override {
            if (!victim) return;
            world().destroy(victim);
            journal().push_back(victim->destroyed() ? "gone" : "still-there");
            // Cleared so that later updates do not touch an object that is freed at the end of
            // this frame.
            victim = nullptr;
        }
    };
    auto* v = world.create_object("victim");
    v->add_component<Probe>()->label = "v";
    engine::Weak<engine::GameObject> weak(v);
    world.tick();
    world.create_object("k")->add_component<Killer>()->victim = v;
    journal().clear();
    world.tick();  // killer starts this frame, so it kills in the next
    world.tick();
    EXPECT_FALSE(weak);
    auto& j = journal();
    // A missing entry gives j.size(), so an absent "still-there" or "v:disable" fails its
    // less-than check, and the last check tests for presence.
    auto at = [&](const std::string& s) { return std::find(j.begin(), j.end(), s) - j.begin(); };
    EXPECT_LT(at("still-there"), at("v:disable"));
    EXPECT_LT(at("v:disable"), at("v:destroy"));
    EXPECT_NE(at("v:late"), static_cast<long>(j.size())) << "the victim still finished its frame";
}

// Leaving the start queue or the update list must not disturb whoever holds the same place
// in the other one: a started and a waiting component share their place numbers.
TEST_F(Lifecycle, LeavingBeforeOrAfterStartLeavesTheOthersInTheirPlaces) {
    auto probe = [&](const char* label) {
        auto* p = world.create_object(label)->add_component<Probe>();
        p->label = label;
        return p;
    };
    Probe* a = probe("a");
    probe("b");
    world.tick();  // a and b start and hold the first two places of the update list
    probe("c");
    Probe* d = probe("d");  // c and d wait in the first two places of the start queue
    d->set_enabled(false);  // leaves the start queue, not b's place in the update list
    world.destroy(&a->game_object());
    world.flush();  // a's teardown leaves the update list, not c's place in the start queue
    journal().clear();
    world.tick();
    EXPECT_EQ(journal(),
              (std::vector<std::string>{"c:start", "b:update", "c:update", "b:late", "c:late"}));
    d->set_enabled(true);
    journal().clear();
    world.tick();
    EXPECT_EQ(journal(), (std::vector<std::string>{"d:start", "b:update", "c:update", "d:update",
                                                   "b:late", "c:late", "d:late"}));
}

// A destroyed component's block and its lifetime slot both go to the next component made;
// references to the old one must still read as gone, and the new one's must not.
// A callback kept for later reaches its component, with its arguments, only while that
// component exists; its object living on changes nothing, nor does the memory's reuse.
TEST_F(Lifecycle, ACallbackWhileAliveStopsWithItsComponent) {
    auto* host = world.create_object("host");
    auto* probe = host->add_component<Probe>();
    probe->label = "p";
    std::vector<std::string> heard;
    std::function<void(const std::string&)> callback = engine::while_alive(
        probe, [&](Probe& p, const std::string& what) { heard.push_back(p.label + ":" + what); });
    callback("loaded");
    world.destroy(probe);
    callback("still pending");  // destroys wait for the end of the frame
    world.flush();
    host->add_component<Probe>()->label = "q";  // may take the freed block
    callback("late");
    EXPECT_EQ(heard, (std::vector<std::string>{"p:loaded", "p:still pending"}));
}

// A destroyed component's block and its lifetime slot both go to the next component made;
// references to the old one must still read as gone, and the new one's must not.
TEST_F(Lifecycle, WeakReferencesOutliveTheReuseOfTheirTargetsMemory) {
    auto* host = world.create_object("host");
    std::vector<engine::Weak<Probe>> old;
    for (int i = 0; i < 8; ++i) old.emplace_back(host->add_component<Probe>());
    engine::Weak<engine::GameObject> old_object(world.create_object("gone"));
    // get() still yields the object here, since destroy only marks it until flush.
    for (auto& w : old) world.destroy(w.get());
    world.destroy(old_object.get());
    // Carries out the pending destroys now, so the eight probes made next can take over the freed
    // blocks.
    world.flush();
    std::vector<engine::Weak<Probe>> fresh;
    for (int i = 0; i < 8; ++i) fresh.emplace_back(host->add_component<Probe>());
    engine::Weak<engine::GameObject> fresh_object(world.create_object("new"));
    for (std::size_t i = 0; i < old.size(); ++i) {
        EXPECT_FALSE(old[i]) << i;
        EXPECT_TRUE(fresh[i]) << i;
    }
    EXPECT_FALSE(old_object);
    EXPECT_TRUE(fresh_object);
    world.destroy(fresh[3].get());
    EXPECT_TRUE(fresh[3]) << "destroy is deferred";
    world.flush();
    EXPECT_FALSE(fresh[3]);
    // The neighbour made right after the destroyed one stays valid, so one release does not spill
    // over to others.
    EXPECT_TRUE(fresh[4]);
}

}  // namespace
