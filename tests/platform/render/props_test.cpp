// The levels' props are static glTF models the scenes name by file: a file that stops loading,
// a kit that names a model nobody wrote, or two themes dressed alike would pass every other test
// and show only as plain boxes (or one level looking like another) on screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "platform/engine/camera.hpp"
#include "platform/engine/world.hpp"
#include "platform/render/frame_plan.hpp"
#include "platform/render/model.hpp"

namespace {

namespace fs = std::filesystem;
const std::string kContent = ADGAME_CONTENT_DIR;

// Every model a level's template names, by the file name under content/.
std::set<std::string> models_in(const nlohmann::json& o) {
    std::set<std::string> out;
    if (o.contains("components"))
        for (const auto& c : o["components"])
            if (c.value("type", "") == "MeshRenderer" && c.contains("model"))
                out.insert(c["model"].get<std::string>());
    if (o.contains("children"))
        for (const auto& child : o["children"]) out.merge(models_in(child));
    return out;
}

std::set<std::string> level_models(int k) {
    std::ifstream in(kContent + "/prefabs/Level" + std::to_string(k) + ".json");
    EXPECT_TRUE(in) << "level " << k;
    return models_in(nlohmann::json::parse(in));
}

TEST(Props, EveryPropModelLoadsAsOneStaticMeshOfColouredTriangles) {
    int files = 0;
    for (const auto& entry : fs::directory_iterator(kContent + "/models/props")) {
        if (entry.path().extension() != ".glb") continue;
        ++files;
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        // A far version is only ever found beside the model it stands in for.
        if (name.ends_with("_far.glb")) {
            EXPECT_TRUE(fs::exists(entry.path().parent_path() /
                                   (name.substr(0, name.size() - 8) + ".glb")));
        }
        auto loaded = render::load_model(entry.path().string());
        ASSERT_TRUE(loaded.ok()) << loaded.error();
        const render::Model& m = *loaded;
        // Drawn from a 16-bit index buffer, as one piece with no joints to pose.
        EXPECT_LT(m.vertices.size(), 65536u);
        EXPECT_GE(m.indices.size(), 24u);
        EXPECT_EQ(m.skeleton.size(), 1u);
        EXPECT_TRUE(m.clips.empty());
        // A prop is a metre or a few across, not a millimetre or a kilometre (a unit slip in
        // the script).
        const engine::Vec3 size = m.bounds_max - m.bounds_min;
        EXPECT_GT(std::max({size.x, size.y, size.z}), 0.5f);
        EXPECT_LT(std::max({size.x, size.y, size.z}), 20.0f);
    }
    EXPECT_GE(files, 15);
}

TEST(Props, EveryLevelsKitNamesModelsThatExistAndNoTwoThemesLookAlike) {
    std::map<int, std::set<std::string>> kits;
    for (int k = 1; k <= 20; ++k) {
        SCOPED_TRACE("level " + std::to_string(k));
        kits[k] = level_models(k);
        // Crates, sandbags or barrels, a vehicle or a tree, a fence and window frames at least.
        EXPECT_GE(kits[k].size(), 4u);
        for (const auto& name : kits[k]) {
            const auto loaded = render::load_model(kContent + "/" + name);
            EXPECT_TRUE(loaded.ok()) << loaded.error();
        }
    }
    // The levels the issue names: a screenshot of one is never taken for another.
    const int looked_at[] = {1, 3, 7, 9, 13, 18, 20};
    for (int a : looked_at) {
        for (int b : looked_at) {
            if (a < b) {
                EXPECT_NE(kits[a], kits[b]) << "levels " << a << " and " << b;
            }
        }
    }
}

// The plan draws a renderer that names a model from the model's own slot and bounds (its far
// version when small on screen, nothing when tiny), and one whose model will not load as its
// primitive, so a missing file shows as a box, not a hole.
struct Slots : render::ModelSlots {
    int slot_of(const std::string& model, float& radius, int& far_slot) override {
        if (model != "models/props/crate.glb") return -1;
        radius = 3;
        far_slot = render::kMeshSlots + 1;
        return render::kMeshSlots + 0;
    }
};
struct NoTextures : render::TextureKeys {
    std::uint32_t key_of(const std::string&) override { return 0; }
};

TEST(Props, APlannedModelTakesItsSlotBySizeOnScreenAndAMissingOneItsPrimitive) {
    engine::World world;
    auto* cam = world.create_object("camera")->add_component<engine::Camera>();
    cam->far_clip = 500;
    auto add = [&](const char* model, engine::Vec3 at) {
        auto* o = world.create_object("prop");
        o->transform().set_position(at);
        auto* m = o->add_component<render::MeshRenderer>();
        m->mesh = render::Primitive::Cylinder;
        m->model = model;
    };
    add("models/props/crate.glb", {0, 0, 10});
    add("models/props/nothing.glb", {0, 0, 12});
    // Just outside the view by a primitive's bounds, inside it by the model's 3 m.
    add("models/props/crate.glb", {-8.5f, 0, 10});
    Slots slots;
    NoTextures keys;
    render::FramePlan plan;
    plan.gather(world, keys, &slots);
    plan.plan(100, 100);
    ASSERT_EQ(plan.draws().size(), 3u);
    EXPECT_EQ(plan.draws()[0].model_slot, render::kMeshSlots);
    EXPECT_FLOAT_EQ(plan.draws()[0].radius, 3);
    EXPECT_EQ(plan.draws()[1].model_slot, -1);
    EXPECT_FLOAT_EQ(plan.draws()[1].radius, plan.mesh_radius(render::Primitive::Cylinder));
    // What each slot draws: the near model, its far version, the primitive of the missing one.
    auto count = [&]() {
        std::map<std::string, int> n;
        for (const auto& batch : plan.batches()) {
            const char* what = batch.slot == render::kMeshSlots       ? "near"
                               : batch.slot == render::kMeshSlots + 1 ? "far"
                               : batch.slot / render::kDetailLevels ==
                                       static_cast<int>(render::Primitive::Cylinder)
                                   ? "cylinder"
                                   : "other";
            n[what] += static_cast<int>(batch.count);
        }
        return n;
    };
    // 27 px from its centre at 10 m: near; 20 px at the edge of the view: far.
    EXPECT_EQ(count(), (std::map<std::string, int>{{"cylinder", 1}, {"far", 1}, {"near", 1}}));

    // A small prop far away is left out when the plan culls models by size, and drawn as its
    // far version when it does not.
    add("models/props/crate.glb", {0, 0, 400});
    plan.gather(world, keys, &slots);
    plan.set_model_detail(8, 24);
    plan.plan(100, 100);
    EXPECT_EQ(count(), (std::map<std::string, int>{{"cylinder", 1}, {"far", 1}, {"near", 1}}));
    plan.set_model_detail(0, 24);
    plan.plan(100, 100);
    EXPECT_EQ(count(), (std::map<std::string, int>{{"cylinder", 1}, {"far", 2}, {"near", 1}}));
    // The shadow map draws every model as its far version.
    plan.plan_shadow(30, 256);
    int shadow_near = 0;
    for (std::size_t i = plan.shadow().first_batch;
         i < plan.shadow().first_batch + plan.shadow().batch_count; ++i)
        if (plan.batches()[i].slot == render::kMeshSlots) shadow_near++;
    EXPECT_EQ(shadow_near, 0);

    // Without a keeper of models every renderer is its primitive.
    plan.gather(world, keys);
    for (const auto& d : plan.draws()) EXPECT_EQ(d.model_slot, -1);
}

}  // namespace
