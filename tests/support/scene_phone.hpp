#pragma once
// A phone whose test builds its objects from scene data, the way scene files do, and looks
// them up by their data ids.

#include <gtest/gtest.h>

#include <string>

#include "phone.hpp"

namespace testsupport {

struct ScenePhone : Phone {
    void build(const std::string& json, const std::string& file = "test.json") {
        auto roots = world.build(engine::Json::parse(json), file);
        ASSERT_FALSE(roots.empty()) << world.last_error();
    }
    engine::GameObject* obj(const std::string& id) {
        engine::GameObject* o = world.find_by_data_id(id);
        EXPECT_NE(o, nullptr) << id;
        return o;
    }
    template <class T>
    T* comp(const std::string& id) {
        engine::GameObject* o = obj(id);
        T* c = o ? o->get_component<T>() : nullptr;
        EXPECT_NE(c, nullptr) << id;
        return c;
    }
};

}  // namespace testsupport
