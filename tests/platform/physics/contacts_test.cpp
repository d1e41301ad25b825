/*
 * Checks which collider pairs report a contact, when, to whom and with what data, and how bodies
 * settle on each other. Recorders attached to the objects collect the entries, and the tests
 * compare the names of the others met, in order. A pair is reported once when it begins to touch
 * and again only after that contact has ended, so running more frames must not lengthen the lists.
 * The later tests let a stack and a pile come to rest, and compare two runs of one scene exactly.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support.hpp"

using namespace physicstest;
using physics::BoxCollider;
using physics::CapsuleCollider;
using physics::SphereCollider;

namespace {

using Contacts = PhysicsTest;
using Strings = std::vector<std::string>;

TEST_F(Contacts, TriggerEntersOncePerEntryAndAgainAfterLeaving) {
    // The zone reaches from -1 to 1 on x, so a visitor of radius 0.5 is well clear at x 5 and
    // overlaps at 0.5.
    GameObject* zone = box("Zone", {0, 0, 0}, {2, 2, 2});
    zone->get_component<BoxCollider>()->is_trigger = true;
    GameObject* visitor = sphere("Visitor", {5, 0, 0}, 0.5f);
    Recorder* zr = recorder(zone);
    Recorder* vr = recorder(visitor);

    world.run_frames(3);
    EXPECT_TRUE(zr->entries.empty());

    visitor->transform().set_position({0.5f, 0, 0});
    world.run_frames(5);
    ASSERT_EQ(zr->others(), Strings{"Visitor"});
    ASSERT_EQ(vr->others(), Strings{"Zone"});
    EXPECT_TRUE(zr->entries[0].trigger);
    EXPECT_EQ(zr->entries[0].contact.other_collider, visitor->get_component<SphereCollider>());
    EXPECT_EQ(vr->entries[0].contact.other_collider, zone->get_component<BoxCollider>());

    // Frames must pass outside the zone, since a jump out and back between two ticks would not be
    // seen as leaving.
    visitor->transform().set_position({5, 0, 0});
    world.run_frames(2);
    visitor->transform().set_position({-0.5f, 0, 0});
    world.run_frames(3);
    EXPECT_EQ(zr->others(), (Strings{"Visitor", "Visitor"}));
    EXPECT_EQ(vr->count(true), 2);
    EXPECT_EQ(vr->count(false), 0);
}

TEST_F(Contacts, ColliderTakesPartOnlyWhileActiveAndEnabledAndEntersAnewWhenBack) {
    GameObject* zone = box("Zone", {0, 0, 0}, {2, 2, 2});
    zone->get_component<BoxCollider>()->is_trigger = true;
    GameObject* visitor = sphere("Visitor", {0, 0, 0}, 0.5f);
    auto* collider = visitor->get_component<SphereCollider>();
    Recorder* zr = recorder(zone);

    // Switched off before the first frame, so even a visitor that starts inside the zone makes no
    // contact.
    collider->set_enabled(false);
    world.run_frames(2);
    EXPECT_TRUE(zr->entries.empty());
    collider->set_enabled(true);
    world.tick();
    EXPECT_EQ(zr->entries.size(), 1u);

    visitor->set_active(false);
    world.tick();
    // The inactive visitor's pair is dropped at the next step, which lets its return count as a
    // new entry.
    EXPECT_EQ(physics.contact_count(), 0u);
    visitor->set_active(true);
    world.tick();
    EXPECT_EQ(zr->entries.size(), 2u) << "back in the zone after being away";
}

struct RestCase {
    std::string name;
    // Adds the collider, and any scale, to a bare object; the test adds the body afterwards.
    std::function<void(GameObject*)> shape;
    float rest_height;  // of the object's origin above the floor
};

TEST_F(Contacts, FallingBodyCollidesWithTheFloorOnceAndComesToRestOnIt) {
    // Rest heights are half the shape's height: a size of 0.6 gives 0.3, a radius of 0.5 under
    // scale 2 gives 1.0. The capsule's 1.8 includes its caps, hence 0.9 rather than 0.9 + 0.3.
    const RestCase cases[] = {
        {"sphere", [](GameObject* o) { o->add_component<SphereCollider>()->radius = 0.5f; }, 0.5f},
        {"box",
         [](GameObject* o) {
             o->add_component<BoxCollider>()->size = {1, 0.6f, 1};
         },
         0.3f},
        {"capsule",
         [](GameObject* o) {
             auto* c = o->add_component<CapsuleCollider>();
             c->radius = 0.3f;
             c->height = 1.8f;
         },
         0.9f},
        {"scaled sphere",
         [](GameObject* o) {
             o->transform().local_scale = {2, 2, 2};
             o->add_component<SphereCollider>()->radius = 0.5f;
         },
         1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::World w;
        GameObject* ground = w.create_object("Ground");
        // Half the floor's thickness of 1, so its top lies at y 0 and the rest heights need no
        // offset.
        ground->transform().set_position({0, -0.5f, 0});
        ground->add_component<BoxCollider>()->size = {20, 1, 20};
        GameObject* thing = w.create_object("Thing");
        thing->transform().set_position({1, 3, -2});
        c.shape(thing);
        auto* rb = thing->add_component<physics::Rigidbody>();
        Recorder* gr = recorder(ground);
        Recorder* tr = recorder(thing);

        w.run_for(3.0);
        EXPECT_EQ(tr->others(), Strings{"Ground"});
        EXPECT_EQ(gr->others(), Strings{"Thing"});
        // The lines below index the first entry; a case that recorded nothing has already failed,
        // and the others still run.
        if (tr->entries.empty() || gr->entries.empty()) continue;
        EXPECT_FALSE(tr->entries[0].trigger);
        expect_near(tr->entries[0].contact.normal, {0, 1, 0}, 1e-4f, "towards the body");
        expect_near(gr->entries[0].contact.normal, {0, -1, 0}, 1e-4f, "towards the floor");
        // Dropped from 3 - rest_height: hits at about sqrt(2 g h).
        const float impact = std::sqrt(2 * 9.81f * (3 - c.rest_height));
        // Own velocity less the other's: for the sphere's drop of 2.5 the faller sees about -7.0
        // and the floor +7.0. The tolerance exceeds the 0.16 that gravity adds in one frame.
        EXPECT_NEAR(tr->entries[0].contact.relative_velocity.y, -impact, 0.25f);
        EXPECT_NEAR(gr->entries[0].contact.relative_velocity.y, impact, 0.25f);

        expect_near(thing->transform().position(), {1, c.rest_height, -2}, 5e-3f, "resting on top");
        EXPECT_LT(rb->velocity.length(), 1e-3f);
        w.run_for(3.0);
        expect_near(thing->transform().position(), {1, c.rest_height, -2}, 5e-3f, "still resting");
        EXPECT_EQ(tr->entries.size(), 1u) << "resting contact is one contact";
    }
}

TEST_F(Contacts, BodiesMeetingHeadOnKeepTheirMomentum) {
    struct Case {
        float m1, v1, m2, v2;
    };
    // Shared speeds are total momentum over total mass: (2 - 2) / 2 = 0, 3 / 3 = 1 and (4 - 3) / 5
    // = 0.2.
    for (const Case c : {Case{1, 2, 1, -2}, Case{1, 3, 2, 0}, Case{4, 1, 1, -3}}) {
        SCOPED_TRACE(testing::Message() << c.m1 << "@" << c.v1 << " vs " << c.m2 << "@" << c.v2);
        engine::World w;
        auto make = [&](const char* name, float x, float m, float v) {
            GameObject* o = w.create_object(name);
            o->transform().set_position({x, 0, 0});
            o->add_component<SphereCollider>()->radius = 0.5f;
            auto* b = o->add_component<physics::Rigidbody>();
            b->use_gravity = false;
            b->mass = m;
            b->velocity = {v, 0, 0};
            return b;
        };
        // The surfaces start 3 apart and close at 3 or more, so they meet within about the first
        // of the three seconds.
        auto* a = make("A", -2, c.m1, c.v1);
        auto* b = make("B", 2, c.m2, c.v2);
        w.run_for(3.0);
        // No bounce: both end up moving together at the shared velocity.
        const float shared = (c.m1 * c.v1 + c.m2 * c.v2) / (c.m1 + c.m2);
        EXPECT_NEAR(a->velocity.x, shared, 1e-4f);
        EXPECT_NEAR(b->velocity.x, shared, 1e-4f);
        EXPECT_GE(b->transform().position().x - a->transform().position().x, 1.0f - 1e-3f)
            << "not sunk in";
    }
}

TEST_F(Contacts, StaticCollidersMeetingEachOtherReportNothing) {
    GameObject* a = box("A", {0, 0, 0}, {1, 1, 1});
    // Overlaps the box from the start, but neither side has a body or is a trigger, so the pair is
    // not counted.
    GameObject* b = sphere("B", {0.5f, 0, 0}, 0.5f);
    world.run_frames(3);
    EXPECT_TRUE(recorder(a)->entries.empty());
    EXPECT_TRUE(recorder(b)->entries.empty());
    EXPECT_EQ(physics.contact_count(), 0u);
}

TEST_F(Contacts, ColliderMeetsSceneryOnlyWhileItHasABodyOrIsATrigger) {
    // The same collider goes from scenery to a body's part, back, and to a trigger, standing
    // in the wall all along: each change of role starts a fresh contact or ends it.
    box("Wall", {0, 0, 0}, {2, 2, 2});
    GameObject* door = box("Door", {1, 0, 0}, {1, 1, 1});
    Recorder* rec = recorder(door);
    world.run_frames(2);
    EXPECT_TRUE(rec->entries.empty());

    auto* hinge = body(door, false);
    // Kinematic, so the wall it stands in does not push it out and the overlap lasts.
    hinge->is_kinematic = true;
    world.run_frames(2);
    ASSERT_EQ(rec->others(), Strings{"Wall"});
    EXPECT_FALSE(rec->entries.back().trigger);

    // Without an enabled body the door is scenery again and the contact ends.
    hinge->set_enabled(false);
    world.run_frames(2);
    EXPECT_EQ(physics.contact_count(), 0u);
    door->get_component<BoxCollider>()->is_trigger = true;
    world.run_frames(2);
    ASSERT_EQ(rec->others(), (Strings{"Wall", "Wall"}));
    EXPECT_TRUE(rec->entries.back().trigger);
}

// What a handler of one side does to the other side before that side hears of the contact.
struct HandlerCase {
    std::string name;
    std::function<void(engine::World&, GameObject* other)> act;
    bool other_hears;
};

TEST_F(Contacts, HandlersThatDestroyOrDeactivateDuringDeliveryAreSafe) {
    // Switching off, unlike destroying, takes effect at once, so the other side's pending call is
    // skipped.
    const HandlerCase cases[] = {
        // Destruction is deferred to the end of the frame: this frame's contact still counts.
        {"destroy the other", [](engine::World& w, GameObject* o) { w.destroy(o); }, true},
        {"deactivate the other", [](engine::World&, GameObject* o) { o->set_active(false); },
         false},
        {"disable the other's collider",
         [](engine::World&, GameObject* o) { o->get_component<BoxCollider>()->set_enabled(false); },
         false},
        {"destroy the other's collider",
         [](engine::World& w, GameObject* o) { w.destroy(o->get_component<BoxCollider>()); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::World w;
        GameObject* bullet = w.create_object("Bullet");
        bullet->add_component<SphereCollider>()->radius = 0.1f;
        auto* rb = bullet->add_component<physics::Rigidbody>();
        rb->use_gravity = false;
        // Half a unit a frame, so the enemy 5 away is reached after about ten frames.
        rb->velocity = {0, 0, 30};
        GameObject* enemy = w.create_object("Enemy");
        enemy->transform().set_position({0, 0, 5});
        enemy->add_component<BoxCollider>();
        Recorder* br = recorder(bullet);
        int enemy_heard = 0;  // the enemy's recorder may be gone by the time we look
        recorder(enemy)->on_enter = [&](Recorder&, const engine::Contact&) { ++enemy_heard; };
        // The cases count on the bullet being told before the enemy; in the other order the enemy
        // would have heard already.
        br->on_enter = [&](Recorder& self, const engine::Contact& contact) {
            c.act(self.world(), contact.other);
        };

        w.run_for(1.0);
        EXPECT_EQ(br->others(), Strings{"Enemy"});
        EXPECT_EQ(enemy_heard, c.other_hears ? 1 : 0);
        w.run_for(1.0);
        EXPECT_EQ(br->entries.size(), 1u);
    }
}

TEST_F(Contacts, PendingEventsOfADeactivatedColliderAreDropped) {
    GameObject* zone = box("Zone", {0, 0, 0}, {10, 2, 2});
    zone->get_component<BoxCollider>()->is_trigger = true;
    GameObject* first = sphere("First", {-3, 0, 0}, 0.5f);
    GameObject* second = sphere("Second", {3, 0, 0}, 0.5f);
    Recorder* zr = recorder(zone);
    Recorder* sr = recorder(second);
    // Both spheres enter in the same frame. While the zone handles First, the entry for Second is
    // still waiting, and switching Second off has to cancel it for both sides.
    zr->on_enter = [&](Recorder&, const engine::Contact& c) {
        if (c.other == first) second->set_active(false);
    };

    world.tick();
    EXPECT_EQ(zr->others(), Strings{"First"});
    EXPECT_TRUE(sr->entries.empty());

    // Neither recorder has heard of Second's contact, so its return is a first entry, while First,
    // still inside, is not repeated.
    second->set_active(true);
    world.tick();
    EXPECT_EQ(zr->others(), (Strings{"First", "Second"}));
    EXPECT_EQ(sr->others(), Strings{"Zone"});
}

TEST_F(Contacts, DisabledComponentsAreNotTold) {
    GameObject* zone = box("Zone", {0, 0, 0}, {2, 2, 2});
    zone->get_component<BoxCollider>()->is_trigger = true;
    sphere("Visitor", {0, 0, 0}, 0.5f);
    Recorder* on = zone->add_component<Recorder>();
    Recorder* off = zone->add_component<Recorder>();
    // Enabling counts per component: its twin on the same object still hears the contact.
    off->set_enabled(false);
    world.tick();
    EXPECT_EQ(on->entries.size(), 1u);
    EXPECT_TRUE(off->entries.empty());
}

TEST_F(Contacts, ChildColliderMovesWithItsParentsBody) {
    GameObject* ground = box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    GameObject* player = object("Player", {0, 2, 0});
    GameObject* feet = world.create_object("Feet", player);
    feet->transform().local_position = {0, -0.5f, 0};
    // The collider sits on the child and the body on the parent; contacts name and reach the
    // child.
    feet->add_component<SphereCollider>()->radius = 0.25f;
    body(player);
    Recorder* feet_rec = recorder(feet);
    Recorder* ground_rec = recorder(ground);
    world.run_for(2.0);
    EXPECT_EQ(feet_rec->others(), Strings{"Ground"});
    // The feet hang 0.5 below the player and have radius 0.25, so the player rests at 0.75.
    EXPECT_NEAR(player->transform().position().y, 0.75f, 5e-3f);
    EXPECT_EQ(ground_rec->others(), Strings{"Feet"});
}

}  // namespace

namespace {

TEST_F(Contacts, StackOfBoxesStandsStill) {
    box("Floor", {0, -0.5f, 0}, {20, 1, 20});
    std::vector<GameObject*> stack;
    for (int i = 0; i < 4; ++i) {
        // Spaced 1.05 for boxes 1 high, so box i has to sink 0.05 * i: the top one from 3.65 to
        // 3.5.
        stack.push_back(box("Box" + std::to_string(i), {0, 0.5f + i * 1.05f, 0}, {1, 1, 1}));
        body(stack.back());
    }
    world.run_for(3.0);
    std::vector<Vec3> settled;
    for (auto* o : stack) settled.push_back(o->transform().position());
    world.run_for(3.0);
    for (std::size_t i = 0; i < stack.size(); ++i) {
        expect_near(settled[i], {0, 0.5f + i, 0}, 5e-3f,
                    "box " + std::to_string(i) + " on the one below");
        expect_near(stack[i]->transform().position(), settled[i], 1e-4f,
                    "box " + std::to_string(i) + " stays");
    }
}

struct Snapshot {
    std::vector<Vec3> positions;
    // Each reads receiver>other, in order of delivery; names are used since pointers can differ
    // between runs.
    std::vector<std::string> events;
};

// A pile: spheres and boxes dropped onto a floor and onto each other.
Snapshot run_pile(double seconds) {
    Stage s;
    s.box("Floor", {0, -0.5f, 0}, {20, 1, 20});
    Snapshot out;
    std::vector<GameObject*> things;
    for (int i = 0; i < 9; ++i) {
        // i % 3 picks the column, i / 3, an integer division, picks the row, and each thing starts
        // 0.8 above the one before: number 4 at (0, 4.2, 0).
        Vec3 at{(i % 3) * 0.7f - 0.7f, 1.0f + i * 0.8f, (i / 3) * 0.7f - 0.7f};
        GameObject* o = i % 2 ? s.box("Box" + std::to_string(i), at, {0.6f, 0.6f, 0.6f})
                              : s.sphere("Ball" + std::to_string(i), at, 0.3f);
        s.body(o);
        s.recorder(o)->on_enter = [&out](Recorder& r, const engine::Contact& c) {
            out.events.push_back(r.game_object().name() + ">" + c.other->name());
        };
        things.push_back(o);
    }
    s.world.run_for(seconds);
    for (auto* o : things) out.positions.push_back(o->transform().position());
    return out;
}

TEST(Determinism, SameSceneGivesTheSameContactsAndPosesBitForBit) {
    Snapshot a = run_pile(4.0);
    Snapshot b = run_pile(4.0);
    EXPECT_EQ(a.events, b.events);
    ASSERT_EQ(a.positions.size(), b.positions.size());
    for (std::size_t i = 0; i < a.positions.size(); ++i) {
        // Compared for equality and not within a tolerance, so even a tiny drift between the runs
        // fails.
        EXPECT_EQ(a.positions[i], b.positions[i]) << i;
        // A ball, or a box lying flat, rests with its centre 0.3 above the floor, so 0.25 leaves a
        // little slack.
        EXPECT_GT(a.positions[i].y, 0.25f) << "item " << i << " sank into the floor";
    }
}

}  // namespace
