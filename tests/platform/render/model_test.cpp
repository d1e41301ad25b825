// Models load from glTF with the joints, clips and points the game asks for; poses sample,
// blend and chain without a graphics library.

#include "platform/render/model.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/render/animation.hpp"
#include "platform/render/rigs.hpp"

namespace {

using engine::Mat4;
using engine::Quat;
using engine::Vec3;
using render::Animator;
using render::Channel;
using render::Clip;
using render::JointPose;
using render::Model;

std::string model_path(const std::string& name) {
    return std::string(ADGAME_CONTENT_DIR) + "/models/" + name + ".glb";
}

Model load(const std::string& name) {
    auto loaded = render::load_model(model_path(name));
    EXPECT_TRUE(loaded.ok()) << loaded.error();
    return loaded.ok() ? std::move(*loaded) : Model{};
}

TEST(ModelFiles, EveryShippedModelHasTheJointsClipsAndPointsTheGameUses) {
    for (const render::RigNeeds& rig : render::shipped_models()) {
        SCOPED_TRACE(rig.file);
        auto loaded = render::load_model(std::string(ADGAME_CONTENT_DIR) + "/" + rig.file);
        ASSERT_TRUE(loaded.ok()) << loaded.error();
        const Model& m = *loaded;
        EXPECT_FALSE(m.indices.empty());
        EXPECT_EQ(m.indices.size() % 3, 0u);
        for (const char* joint : rig.joints) EXPECT_GE(m.skeleton.find(joint), 0) << joint;
        for (const char* clip : rig.clips) {
            const Clip* c = m.clip(clip);
            ASSERT_NE(c, nullptr) << clip;
            EXPECT_GT(c->duration, 0.05f) << clip;
            EXPECT_FALSE(c->channels.empty()) << clip;
        }
        for (const char* point : rig.points) EXPECT_NE(m.point(point), nullptr) << point;
        for (const auto& v : m.vertices) {
            ASSERT_LT(v.joints[0], m.skeleton.size());
            ASSERT_NEAR(v.weights[0] + v.weights[1] + v.weights[2] + v.weights[3], 1.0f, 1e-4f);
        }
        for (std::size_t i = 0; i < m.skeleton.size(); ++i)
            ASSERT_LT(m.skeleton.parents[i], static_cast<int>(i)) << "parents come first";
    }
}

TEST(ModelFiles, MirroringIntoTheEngineFrameKeepsSidesAndFrontFaces) {
    const Model m = load("soldier_helmet");
    Animator a;
    a.bind(&m);
    a.evaluate();
    // Facing +Z in a left-handed frame, the left hand is at -X and the nose is in front.
    const auto joints = a.model_space();
    EXPECT_LT(joints[static_cast<std::size_t>(m.skeleton.find("hand_l"))].translation().x, -0.1f);
    EXPECT_GT(joints[static_cast<std::size_t>(m.skeleton.find("hand_r"))].translation().x, 0.1f);
    // Stands on its feet at the origin, head up.
    EXPECT_NEAR(joints[static_cast<std::size_t>(m.skeleton.find("foot_l"))].translation().y, 0.07f,
                0.03f);
    EXPECT_NEAR(joints[static_cast<std::size_t>(m.skeleton.find("head"))].translation().y, 1.6f,
                0.05f);
    // Every triangle winds the way its normal points, mirrored or not.
    int wrong = 0;
    for (std::size_t t = 0; t < m.indices.size(); t += 3) {
        const auto& a0 = m.vertices[m.indices[t]];
        const auto& b0 = m.vertices[m.indices[t + 1]];
        const auto& c0 = m.vertices[m.indices[t + 2]];
        const Vec3 n = engine::cross(b0.position - a0.position, c0.position - a0.position);
        if (engine::dot(n, a0.normal) > 0) ++wrong;
    }
    EXPECT_EQ(wrong, 0) << "of " << m.indices.size() / 3;
    // A weapon's muzzle is ahead of its grip.
    const Model rifle = load("rifle");
    EXPECT_GT(rifle.point("muzzle")->offset.z, rifle.point("grip")->offset.z + 0.3f);
}

TEST(ModelFiles, BadFilesAreRefusedWithTheirNameAndNothingLoaded) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("model_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string good;
    {
        std::ifstream in(model_path("pistol"), std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), {});
    }
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty.glb", ""},
        {"text.glb", "not a model at all"},
        {"truncated.glb", good.substr(0, good.size() / 2)},
        {"header_only.glb", good.substr(0, 12)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (dir / c.name).string();
        std::ofstream(path, std::ios::binary) << c.bytes;
        const auto loaded = render::load_model(path);
        ASSERT_FALSE(loaded.ok());
        EXPECT_NE(loaded.error().find(c.name), std::string::npos) << loaded.error();
    }
    const auto missing = render::load_model((dir / "missing.glb").string());
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.error().find("missing.glb"), std::string::npos);
    std::filesystem::remove_all(dir);
}

// ---- poses without files ----------------------------------------------------------------------

// Two joints: a root and a child one metre up; the clip turns the root 90 degrees about Y over
// one second and lifts the child to two metres.
struct TinyRig {
    Model model;
    TinyRig() {
        auto& s = model.skeleton;
        s.names = {"root", "child"};
        s.parents = {-1, 0};
        s.rest = {JointPose{}, JointPose{{0, 1, 0}, {}, {1, 1, 1}}};
        s.inverse_bind = {Mat4{}, Mat4::trs({0, -1, 0}, {}, {1, 1, 1})};
        Clip turn{"turn", 1, {}};
        const Quat q = Quat::angle_axis(90, Vec3::up());
        turn.channels.push_back(
            {0, Channel::Path::Rotation, false, {0, 1}, {1, 0, 0, 0, q.w, q.x, q.y, q.z}});
        turn.channels.push_back({1, Channel::Path::Translation, false, {0, 1}, {0, 1, 0, 0, 2, 0}});
        Clip hop{"hop", 0.5f, {}};
        hop.channels.push_back(
            {1, Channel::Path::Translation, true, {0, 0.25f}, {0, 1, 0, 0, 3, 0}});
        model.clips = {turn, hop};
    }
};

float yaw_of(const JointPose& p) {
    return (p.rotation * Vec3::forward()).x;
}

TEST(Poses, ClipsSampleBetweenKeysAndHoldOrWrapAtTheEnds) {
    TinyRig rig;
    std::vector<JointPose> pose(2);
    const struct {
        float time;
        bool loop;
        float child_y;
    } cases[] = {{0.5f, false, 1.5f},
                 {-1, false, 1},
                 {3, false, 2},
                 {1.25f, true, 1.25f},
                 {-0.25f, true, 1.75f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        render::rest_pose(rig.model.skeleton, pose);
        render::sample_clip(rig.model.clips[0], c.time, c.loop, pose);
        EXPECT_NEAR(pose[1].translation.y, c.child_y, 1e-5f);
        const float len = std::sqrt(pose[0].rotation.w * pose[0].rotation.w +
                                    pose[0].rotation.y * pose[0].rotation.y);
        EXPECT_NEAR(len, 1, 1e-5f);
    }
    // Halfway through the turn the root looks 45 degrees aside.
    render::sample_clip(rig.model.clips[0], 0.5f, false, pose);
    EXPECT_NEAR(yaw_of(pose[0]), std::sin(0.785398f), 1e-3f);
    // A step channel holds its key until the next.
    render::sample_clip(rig.model.clips[1], 0.2f, true, pose);
    EXPECT_NEAR(pose[1].translation.y, 1, 1e-6f);
    render::sample_clip(rig.model.clips[1], 0.3f, true, pose);
    EXPECT_NEAR(pose[1].translation.y, 3, 1e-6f);
}

TEST(Poses, BlendsTakeTheShortWayAndMasksKeepJointsOut) {
    std::vector<JointPose> a(2), b(2), out(2);
    a[0].rotation = Quat::angle_axis(10, Vec3::up());
    // The same 50-degree turn written as its negative quaternion: the blend must not spin
    // the long way round through 180.
    const Quat q = Quat::angle_axis(50, Vec3::up());
    b[0].rotation = {-q.w, -q.x, -q.y, -q.z};
    a[1].translation = {0, 0, 0};
    b[1].translation = {0, 4, 0};
    render::blend_poses(a, b, 0.5f, out);
    EXPECT_NEAR(yaw_of(out[0]), std::sin(30 * 3.14159265f / 180), 1e-3f);
    EXPECT_NEAR(out[1].translation.y, 2, 1e-6f);
    const float mask[] = {1, 0};
    render::blend_poses(a, b, 1, out, mask);
    EXPECT_NEAR(yaw_of(out[0]), std::sin(50 * 3.14159265f / 180), 1e-3f);
    EXPECT_NEAR(out[1].translation.y, 0, 1e-6f);
}

TEST(Poses, JointMatricesChainFromParentsAndUndoTheBindPose) {
    TinyRig rig;
    Animator anim;
    anim.bind(&rig.model);
    anim.evaluate();
    // At rest the skin matrices are the identity: the mesh stays where it was modelled.
    for (const Mat4& m : anim.skin())
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(m.m[i], Mat4{}.m[i], 1e-6f);
    anim.play(0, 0, false);
    anim.advance(1);
    anim.evaluate();
    // The root has turned 90 degrees: a point on the child one metre ahead now lies to the
    // side, and two metres up.
    const Vec3 p = anim.skin()[1].transform_point({0, 1, 1});
    EXPECT_TRUE(engine::near(p, {1, 2, 0}, 1e-4f)) << p.x << " " << p.y << " " << p.z;
    const std::vector<float> mask = render::joint_mask(rig.model.skeleton, std::vector<int>{1});
    EXPECT_EQ(mask, (std::vector<float>{0, 1}));
}

TEST(Animator, CrossFadesOverlaysAndHoldsTheEndOfAOneShot) {
    TinyRig rig;
    Animator anim;
    anim.bind(&rig.model);
    anim.play(1, 0);  // hop, looping: the child at 1 then 3
    anim.advance(0.3f);
    anim.evaluate();
    EXPECT_NEAR(anim.pose()[1].translation.y, 3, 1e-5f);
    // Fading to the turn over 0.2 s: halfway, half of each.
    anim.play(0, 0.2f, false);
    anim.advance(0.1f);
    anim.evaluate();
    EXPECT_NEAR(anim.pose()[1].translation.y, 0.5f * 3 + 0.5f * 1.1f, 1e-4f);
    anim.play(0, 0.2f, false);  // asked again: keeps its place
    EXPECT_NEAR(anim.base_time(), 0.1f, 1e-6f);
    anim.advance(5);
    anim.evaluate();
    EXPECT_TRUE(anim.base_finished());
    EXPECT_NEAR(anim.pose()[1].translation.y, 2, 1e-5f);
    // An overlay on the child only, at full weight mid-way, gone after its length.
    const float mask[] = {0, 1};
    anim.play_overlay(1, 0.01f, mask);
    anim.advance(0.3f);
    anim.evaluate();
    EXPECT_NEAR(anim.pose()[1].translation.y, 3, 1e-5f);
    EXPECT_NEAR(yaw_of(anim.pose()[0]), 1, 1e-4f);  // the root keeps the base layer's turn
    anim.advance(0.3f);
    anim.evaluate();
    EXPECT_EQ(anim.overlay_clip(), -1);
    EXPECT_NEAR(anim.pose()[1].translation.y, 2, 1e-5f);
}

TEST(Animator, TheSoldierDeathEndsLyingOnTheGroundWithTheWeaponApart) {
    const Model m = load("soldier_helmet");
    Animator anim;
    anim.bind(&m);
    anim.play(m.clip_index("death"), 0, false);
    anim.advance(10);
    anim.evaluate();
    const auto j = anim.model_space();
    const float head = j[static_cast<std::size_t>(m.skeleton.find("head"))].translation().y;
    const float hips = j[static_cast<std::size_t>(m.skeleton.find("hips"))].translation().y;
    EXPECT_LT(head, 0.35f);
    EXPECT_LT(hips, 0.35f);
    EXPECT_GT(head, 0.0f);
    const Vec3 gun = j[static_cast<std::size_t>(m.skeleton.find("weapon"))].translation();
    const Vec3 hand = j[static_cast<std::size_t>(m.skeleton.find("hand_r"))].translation();
    EXPECT_LT(gun.y, 0.1f);
    EXPECT_GT(engine::distance(gun, hand), 0.25f);
}

// The first-person arms share their weapon's space: at rest both hands are on the weapon (the
// right one at its grip), in the reload the left hand leaves for the magazine and comes back,
// and a shot never takes the right hand off the grip of a gun without a bolt to work.
TEST(Animator, TheArmsHoldEachWeaponByItsGripAndReloadWithTheLeftHand) {
    struct Case {
        const char* weapon;
        bool left_leaves;  // in the reload (the shotgun's hand stays on the pump)
        bool bolt;         // the right hand works a bolt after a shot
    };
    for (const Case& c :
         {Case{"pistol", true, false}, Case{"smg", true, false}, Case{"rifle", true, false},
          Case{"shotgun", false, false}, Case{"sniper", true, true}}) {
        SCOPED_TRACE(c.weapon);
        const Model gun = load(c.weapon);
        const Model arms = load(std::string("arms_") + c.weapon);
        const auto hand = [&](const Animator& a, const char* name) {
            return a.model_space()[static_cast<std::size_t>(arms.skeleton.find(name))]
                .translation();
        };
        Animator a;
        a.bind(&arms);
        a.play(arms.clip_index("idle"), 0);
        a.advance(0.5f);
        a.evaluate();
        const Vec3 grip = gun.point("grip")->offset;
        const Vec3 rest_l = hand(a, "hand_l"), rest_r = hand(a, "hand_r");
        EXPECT_LT(engine::distance(rest_r, grip), 0.08f) << "right hand on the grip";
        EXPECT_LT(std::fabs(rest_l.x), 0.09f) << "left hand under the weapon";
        EXPECT_GT(rest_l.z, grip.z) << "left hand ahead of the right";

        ASSERT_NEAR(arms.clip("reload")->duration, gun.clip("reload")->duration, 1e-4f);
        ASSERT_NEAR(arms.clip("fire")->duration, gun.clip("fire")->duration, 1e-4f);
        float left_away = 0;
        for (int k = 1; k <= 20; ++k) {
            a.play(arms.clip_index("reload"), 0, false);
            a.rewind();
            a.advance(arms.clip("reload")->duration * static_cast<float>(k) / 20.5f);
            a.evaluate();
            left_away = std::max(left_away, engine::distance(hand(a, "hand_l"), rest_l));
        }
        if (c.left_leaves)
            EXPECT_GT(left_away, 0.1f) << "the left hand goes to the magazine";
        else
            EXPECT_LT(left_away, 0.1f) << "the left hand rides the pump";
        a.play(arms.clip_index("reload"), 0, false);
        a.rewind();
        a.advance(10);
        a.evaluate();
        EXPECT_LT(engine::distance(hand(a, "hand_l"), rest_l), 0.01f) << "back on the weapon";

        float right_away = 0;
        for (int k = 1; k <= 10; ++k) {
            a.play(arms.clip_index("fire"), 0, false);
            a.rewind();
            a.advance(arms.clip("fire")->duration * static_cast<float>(k) / 10.5f);
            a.evaluate();
            right_away = std::max(right_away, engine::distance(hand(a, "hand_r"), rest_r));
        }
        if (c.bolt)
            EXPECT_GT(right_away, 0.05f) << "the right hand works the bolt";
        else
            EXPECT_LT(right_away, 0.01f) << "the right hand stays on the grip";
    }
}

}  // namespace
