#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/camera.hpp"
#include "platform/engine/world.hpp"

namespace {

struct Lamp : engine::Component {
    using ListedAs = Lamp;
};
struct BrightLamp : Lamp {};  // listed under Lamp

std::vector<Lamp*> listed(const engine::World& w) {
    std::vector<Lamp*> out;
    for (Lamp* l : w.live<Lamp>()) out.push_back(l);
    return out;
}

// Every way a component stops or starts being live reaches the list, in enable order.
TEST(LiveList, FollowsEnableDisableDeactivationAndDestroy) {
    engine::World w;
    auto* room = w.create_object("room");
    Lamp* a = room->add_component<Lamp>();
    auto* b_obj = w.create_object("b", room);
    Lamp* b = b_obj->add_component<BrightLamp>();
    auto* c_obj = w.create_object("c");
    Lamp* c = c_obj->add_component<Lamp>();
    EXPECT_EQ(listed(w), (std::vector<Lamp*>{a, b, c}));

    a->set_enabled(false);
    EXPECT_EQ(listed(w), (std::vector<Lamp*>{b, c}));
    a->set_enabled(true);
    EXPECT_EQ(listed(w), (std::vector<Lamp*>{b, c, a})) << "enable order";
    room->set_active(false);
    EXPECT_EQ(listed(w), (std::vector<Lamp*>{c})) << "the whole subtree left";
    room->set_active(true);
    w.destroy(c_obj);
    w.flush();
    EXPECT_EQ(listed(w).size(), 2u);
    EXPECT_EQ(w.live<Lamp>().back(), b) << "a, then b, enabled again in child order";

    // The query by type keeps the order objects were made in and sees subclasses by base.
    EXPECT_EQ(w.find_objects_of_type<Lamp>(), (std::vector<Lamp*>{a, b}));
    EXPECT_EQ(w.find_objects_of_type<BrightLamp>(),
              (std::vector<BrightLamp*>{static_cast<BrightLamp*>(b)}));
    EXPECT_EQ(w.find_object_of_type<Lamp>(), a);
}

// The main camera is the same pick a search by tag made: the first-made object tagged
// "MainCamera" whose first camera is live, however the cameras were enabled.
TEST(LiveList, MainCameraIsTheFirstMadeTaggedObjectWithALiveFirstCamera) {
    engine::World w;
    auto make = [&](const char* name, const char* tag) {
        auto* o = w.create_object(name);
        o->set_tag(tag);
        return o;
    };
    auto* untagged = make("untagged", "Untagged");
    untagged->add_component<engine::Camera>();
    auto* first = make("first", "MainCamera");
    auto* off = first->add_component<engine::Camera>();
    first->add_component<engine::Camera>();  // a second camera does not stand in for the first
    auto* second = make("second", "MainCamera");
    auto* second_cam = second->add_component<engine::Camera>();
    auto* third = make("third", "MainCamera");
    third->add_component<engine::Camera>();

    EXPECT_EQ(engine::Camera::main(w), off);
    off->set_enabled(false);
    EXPECT_EQ(engine::Camera::main(w), second_cam);
    second->set_active(false);
    second->set_active(true);  // enabled again, now after the third: still the earlier object
    EXPECT_EQ(engine::Camera::main(w), second_cam);
    off->set_enabled(true);
    EXPECT_EQ(engine::Camera::main(w), off);
    w.destroy(first);
    w.destroy(second);
    w.destroy(third);
    w.flush();
    EXPECT_EQ(engine::Camera::main(w), nullptr);
}

}  // namespace
