#pragma once
// A model read from a glTF 2.0 file: one vertex list for the whole model, its skeleton, its
// animation clips and its named points (a weapon's muzzle, a shell port). No graphics library
// here: the renderer uploads the vertices, the game samples the clips (animation.hpp).
//
// Every model is treated as skinned. A file without a skin gets one joint, "root", with the
// node transforms baked into its vertices, so one drawing path serves everything.
//
// glTF is right-handed and the engine is left-handed (both +Y up, models facing +Z): the
// loader mirrors X in positions, normals, joint transforms and clips, so a model's left hand
// stays its left hand and its faces wind like the engine's own primitives.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.hpp"
#include "platform/engine/math.hpp"

namespace render {

struct ModelVertex {
    engine::Vec3 position;
    engine::Vec3 normal;
    float uv[2] = {0, 0};
    // Vertex colour; alpha 1 marks a part that takes the colour the scene gives the object
    // (a uniform, a shirt), alpha 0 one that keeps its own.
    engine::Color color{1, 1, 1, 0};
    std::array<std::uint8_t, 4> joints{0, 0, 0, 0};
    std::array<float, 4> weights{1, 0, 0, 0};
};

// One joint's local transform.
struct JointPose {
    engine::Vec3 translation;
    engine::Quat rotation;
    engine::Vec3 scale{1, 1, 1};
};

struct Skeleton {
    // Parents come before their children, so one pass in order builds world matrices.
    std::vector<std::string> names;
    std::vector<int> parents;  // -1 for a root
    std::vector<JointPose> rest;
    std::vector<engine::Mat4> inverse_bind;

    std::size_t size() const { return names.size(); }
    int find(std::string_view name) const;  // -1 when absent
};

struct Channel {
    enum class Path { Translation, Rotation, Scale };
    int joint = 0;
    Path path = Path::Rotation;
    bool step = false;          // holds each key until the next (else linear)
    std::vector<float> times;   // seconds, ascending
    std::vector<float> values;  // 3 floats a key (4 for rotations: w, x, y, z)
};

struct Clip {
    std::string name;
    float duration = 0;
    std::vector<Channel> channels;
};

// A named node that is not a joint, carried by one: where the muzzle flash goes.
struct ModelPoint {
    std::string name;
    int joint = 0;
    engine::Vec3 offset;  // in the joint's space
};

struct Model {
    std::string path;
    std::uint64_t id = 0;  // unique to each load in this process, never reused
    std::vector<ModelVertex> vertices;
    std::vector<std::uint32_t> indices;
    Skeleton skeleton;
    std::vector<Clip> clips;
    std::vector<ModelPoint> points;
    engine::Vec3 bounds_min, bounds_max;  // of the bind pose

    int clip_index(std::string_view name) const;  // -1 when absent
    const Clip* clip(std::string_view name) const;
    const ModelPoint* point(std::string_view name) const;
};

// Reads a .glb or .gltf file. Fails, with a message naming the file and what is wrong, when it
// cannot be read, is not glTF, has no triangles, or has more joints than a vertex can name.
base::Result<Model> load_model(const std::string& path);

}  // namespace render
