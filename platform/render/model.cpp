/*
 * Reads a glTF file into a Model in the engine's left-handed frame, and finds a model's joints,
 * clips and points by name. load_model() parses the file, then Loader works out the node tree and
 * goes through skeleton, meshes, points and clips in that order, because the later steps need the
 * joint numbers and node matrices made by the earlier ones. Reader checks an accessor against its
 * buffer before copying numbers out of it. The first problem found stops the load, and its reason
 * travels back through one shared string.
 */
#include "platform/render/model.hpp"

#include <tiny_gltf.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

namespace render {

using engine::Mat4;
using engine::Quat;
using engine::Vec3;

// Returns the index of the first joint with this name, so with duplicate names the later ones are
// not found; -1 when there is none.
int Skeleton::find(std::string_view name) const {
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i);
    return -1;
}

int Model::clip_index(std::string_view name) const {
    for (std::size_t i = 0; i < clips.size(); ++i)
        if (clips[i].name == name) return static_cast<int>(i);
    return -1;
}

// Points into `clips`, so it holds only while that vector is left unchanged; null for an unknown
// name.
const Clip* Model::clip(std::string_view name) const {
    const int i = clip_index(name);
    return i < 0 ? nullptr : &clips[static_cast<std::size_t>(i)];
}

const ModelPoint* Model::point(std::string_view name) const {
    for (const ModelPoint& p : points)
        if (p.name == name) return &p;
    return nullptr;
}

namespace {

// Mirrors X: what turns the file's right-handed frame into the engine's left-handed one.
Vec3 mirror(Vec3 v) {
    return {-v.x, v.y, v.z};
}
// Flipping X keeps the x part of a rotation and reverses y and z: a turn about X looks the same in
// the mirror, a turn about Y or Z runs the other way.
Quat mirror(Quat q) {
    return {q.w, q.x, -q.y, -q.z};
}
// Negates X on both the input and output side. Entries in row 0 or column 0 change sign, except
// the one in both, which is negated twice and so stays.
Mat4 mirror(const Mat4& m) {
    Mat4 o = m;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if ((r == 0) != (c == 0)) o.m[c * 4 + r] = -m.m[c * 4 + r];
    return o;
}

// Copies accessor data out of the parsed file as plain arrays, after checking type, range and
// layout. Each read returns false on a problem and leaves the reason in the string given at
// construction. It holds references only, so the parsed file and that string must outlive it.
class Reader {
  public:
    Reader(const tinygltf::Model& g, std::string& error) : g_(g), error_(error) {}

    // Reads an accessor as floats, `width` per element (normalised integers become 0..1).
    bool floats(int index, int width, std::vector<float>& out) {
        const tinygltf::Accessor* a = accessor(index, width);
        if (!a) return false;
        const std::uint8_t* base = nullptr;
        std::size_t stride = 0;
        if (!locate(*a, width, base, stride)) return false;
        // Elements are packed tightly here whatever the stride in the file, so element k starts at
        // k * width.
        out.resize(a->count * static_cast<std::size_t>(width));
        for (std::size_t k = 0; k < a->count; ++k)
            for (int c = 0; c < width; ++c)
                out[k * static_cast<std::size_t>(width) + static_cast<std::size_t>(c)] =
                    component(base + k * stride, c, a->componentType, a->normalized);
        return true;
    }
    // The same walk for joint numbers and indices, which must stay exact; float data is refused
    // rather than rounded.
    bool uints(int index, int width, std::vector<std::uint32_t>& out) {
        const tinygltf::Accessor* a = accessor(index, width);
        if (!a) return false;
        if (a->componentType == TINYGLTF_COMPONENT_TYPE_FLOAT)
            return fail("integers stored as floats");
        const std::uint8_t* base = nullptr;
        std::size_t stride = 0;
        if (!locate(*a, width, base, stride)) return false;
        out.resize(a->count * static_cast<std::size_t>(width));
        for (std::size_t k = 0; k < a->count; ++k)
            for (int c = 0; c < width; ++c)
                out[k * static_cast<std::size_t>(width) + static_cast<std::size_t>(c)] =
                    integer(base + k * stride, c, a->componentType);
        return true;
    }
    // Always returns false, so a caller can record the reason and give up in one statement.
    bool fail(const std::string& what) {
        error_ = what;
        return false;
    }

  private:
    // Bytes in one component; 0 marks a type that cannot be read here, which accessor() turns into
    // an error.
    static int component_size(int type) {
        switch (type) {
            case TINYGLTF_COMPONENT_TYPE_BYTE:
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                return 1;
            case TINYGLTF_COMPONENT_TYPE_SHORT:
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
                return 2;
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
            case TINYGLTF_COMPONENT_TYPE_FLOAT:
                return 4;
            default:
                return 0;
        }
    }
    // Components in one element. The 2x2 and 3x3 matrices fall to 0, which matches no width asked
    // for, so they are refused.
    static int type_width(int type) {
        switch (type) {
            case TINYGLTF_TYPE_SCALAR:
                return 1;
            case TINYGLTF_TYPE_VEC2:
                return 2;
            case TINYGLTF_TYPE_VEC3:
                return 3;
            case TINYGLTF_TYPE_VEC4:
                return 4;
            case TINYGLTF_TYPE_MAT4:
                return 16;
            default:
                return 0;
        }
    }
    // Returns the accessor only if it exists, has exactly `width` components of a readable type
    // and is not sparse; otherwise records why and returns null.
    const tinygltf::Accessor* accessor(int index, int width) {
        if (index < 0 || static_cast<std::size_t>(index) >= g_.accessors.size()) {
            fail("accessor " + std::to_string(index) + " does not exist");
            return nullptr;
        }
        const tinygltf::Accessor& a = g_.accessors[static_cast<std::size_t>(index)];
        if (type_width(a.type) != width || component_size(a.componentType) == 0) {
            fail("accessor " + std::to_string(index) + " has the wrong type");
            return nullptr;
        }
        if (a.sparse.isSparse) {
            fail("accessor " + std::to_string(index) + " is sparse, which models here never are");
            return nullptr;
        }
        return &a;
    }
    // Finds where the accessor's first element lies and how far apart elements are, and makes sure
    // the last one ends inside both its buffer view and the buffer.
    bool locate(const tinygltf::Accessor& a, int width, const std::uint8_t*& base,
                std::size_t& stride) {
        if (a.bufferView < 0 || static_cast<std::size_t>(a.bufferView) >= g_.bufferViews.size())
            return fail("an accessor has no buffer view");
        const tinygltf::BufferView& v = g_.bufferViews[static_cast<std::size_t>(a.bufferView)];
        if (v.buffer < 0 || static_cast<std::size_t>(v.buffer) >= g_.buffers.size())
            return fail("a buffer view has no buffer");
        const std::vector<unsigned char>& data =
            g_.buffers[static_cast<std::size_t>(v.buffer)].data;
        const std::size_t element =
            static_cast<std::size_t>(component_size(a.componentType) * width);
        // A stride of 0 in the file means the elements follow each other with no gap.
        stride = v.byteStride ? v.byteStride : element;
        const std::size_t start = v.byteOffset + a.byteOffset;
        // The last element needs only its own size, not a whole stride. Three vec3 floats at a
        // stride of 32 need 2 * 32 + 12 = 76 bytes, and 36 when packed.
        const std::size_t need = a.count == 0 ? 0 : (a.count - 1) * stride + element;
        if (start + need > v.byteOffset + v.byteLength || v.byteOffset + v.byteLength > data.size())
            return fail("an accessor reaches past the end of its buffer");
        base = data.data() + start;
        return true;
    }
    // Turns one stored component into a float, scaling integers only when they are normalised.
    // Unsigned ones then land in 0..1 and signed bytes and shorts in -1..1.
    static float component(const std::uint8_t* p, int c, int type, bool normalized) {
        switch (type) {
            case TINYGLTF_COMPONENT_TYPE_FLOAT: {
                float f;
                // Copied byte by byte because the data may not be aligned for a float.
                std::memcpy(&f, p + c * 4, 4);
                return f;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: {
                const float v = p[c];
                return normalized ? v / 255.0f : v;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                std::uint16_t u;
                std::memcpy(&u, p + c * 2, 2);
                return normalized ? u / 65535.0f : static_cast<float>(u);
            }
            case TINYGLTF_COMPONENT_TYPE_BYTE: {
                const float v = static_cast<std::int8_t>(p[c]);
                // A signed byte reaches -128, and -128 / 127 is a little under -1, so it is held
                // at -1.
                return normalized ? std::max(v / 127.0f, -1.0f) : v;
            }
            case TINYGLTF_COMPONENT_TYPE_SHORT: {
                std::int16_t s;
                std::memcpy(&s, p + c * 2, 2);
                return normalized ? std::max(s / 32767.0f, -1.0f) : static_cast<float>(s);
            }
            default: {
                std::uint32_t u;
                std::memcpy(&u, p + c * 4, 4);
                return static_cast<float>(u);
            }
        }
    }
    static std::uint32_t integer(const std::uint8_t* p, int c, int type) {
        switch (type) {
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            case TINYGLTF_COMPONENT_TYPE_BYTE:
                return p[c];
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
            case TINYGLTF_COMPONENT_TYPE_SHORT: {
                std::uint16_t u;
                std::memcpy(&u, p + c * 2, 2);
                return u;
            }
            default: {
                std::uint32_t u;
                std::memcpy(&u, p + c * 4, 4);
                return u;
            }
        }
    }

    const tinygltf::Model& g_;
    std::string& error_;
};

// Rotation of a matrix whose columns have been scaled to unit length.
Quat rotation_of(const Mat4& m) {
    const float m00 = m(0, 0), m11 = m(1, 1), m22 = m(2, 2);
    const float trace = m00 + m11 + m22;
    Quat q;
    // Each branch divides by the largest part it can, so `s` stays well away from zero. No
    // rotation has trace 3, giving s = 4 and w = 1; a half turn about X has trace -1 and takes the
    // next branch, where s = 4 gives x = 1 and w = 0.
    if (trace > 0) {
        const float s = std::sqrt(trace + 1) * 2;
        q = {s / 4, (m(2, 1) - m(1, 2)) / s, (m(0, 2) - m(2, 0)) / s, (m(1, 0) - m(0, 1)) / s};
    } else if (m00 > m11 && m00 > m22) {
        const float s = std::sqrt(1 + m00 - m11 - m22) * 2;
        q = {(m(2, 1) - m(1, 2)) / s, s / 4, (m(0, 1) + m(1, 0)) / s, (m(0, 2) + m(2, 0)) / s};
    } else if (m11 > m22) {
        const float s = std::sqrt(1 + m11 - m00 - m22) * 2;
        q = {(m(0, 2) - m(2, 0)) / s, (m(0, 1) + m(1, 0)) / s, s / 4, (m(1, 2) + m(2, 1)) / s};
    } else {
        const float s = std::sqrt(1 + m22 - m00 - m11) * 2;
        q = {(m(1, 0) - m(0, 1)) / s, (m(0, 2) + m(2, 0)) / s, (m(1, 2) + m(2, 1)) / s, s / 4};
    }
    return q;
}

// A node's local transform in the engine's frame.
JointPose local_pose(const tinygltf::Node& n) {
    JointPose p;
    // A node gives either a whole matrix or separate parts; with a matrix, the parts are worked
    // out from it. Parts the file leaves out keep the defaults of JointPose.
    if (n.matrix.size() == 16) {
        Mat4 m;
        for (int i = 0; i < 16; ++i)
            m.m[i] = static_cast<float>(n.matrix[static_cast<std::size_t>(i)]);
        p.translation = m.translation();
        const Vec3 cols[3] = {
            {m.m[0], m.m[1], m.m[2]}, {m.m[4], m.m[5], m.m[6]}, {m.m[8], m.m[9], m.m[10]}};
        // The scale along each axis is the length of that column.
        p.scale = {cols[0].length(), cols[1].length(), cols[2].length()};
        Mat4 r = m;
        for (int c = 0; c < 3; ++c) {
            // Dividing by the length leaves pure rotation for rotation_of(). A column of length
            // zero is cleared instead of divided by zero.
            const float s = (&p.scale.x)[c];
            for (int k = 0; k < 3; ++k) r.m[c * 4 + k] = s > 0 ? r.m[c * 4 + k] / s : 0;
        }
        p.rotation = rotation_of(r);
    } else {
        if (n.translation.size() == 3)
            p.translation = {static_cast<float>(n.translation[0]),
                             static_cast<float>(n.translation[1]),
                             static_cast<float>(n.translation[2])};
        // glTF stores x, y, z, w, while Quat takes w first.
        if (n.rotation.size() == 4)
            p.rotation = {static_cast<float>(n.rotation[3]), static_cast<float>(n.rotation[0]),
                          static_cast<float>(n.rotation[1]), static_cast<float>(n.rotation[2])};
        if (n.scale.size() == 3)
            p.scale = {static_cast<float>(n.scale[0]), static_cast<float>(n.scale[1]),
                       static_cast<float>(n.scale[2])};
    }
    // Mirrored last, once both forms have become the same parts. Scale needs no change, since
    // flipping an axis does not alter a size along it.
    p.translation = mirror(p.translation);
    p.rotation = mirror(p.rotation);
    return p;
}

Mat4 matrix_of(const JointPose& p) {
    return Mat4::trs(p.translation, p.rotation, p.scale);
}

// Builds one Model from one parsed file. run() is called once, and its steps share the node tables
// below: parent_of is filled first, node_world from it, and joint_of and remap_ by skeleton().
struct Loader {
    const tinygltf::Model& g;
    Model& out;
    Reader read;
    std::vector<int> parent_of;    // per node, -1 for a scene root
    std::vector<int> joint_of;     // per node, its joint index or -1
    std::vector<Mat4> node_world;  // engine frame

    bool run() {
        const std::size_t n = g.nodes.size();
        parent_of.assign(n, -1);
        for (std::size_t i = 0; i < n; ++i)
            for (int c : g.nodes[i].children) {
                // Each node may be named as a child only once, so that parent_of can hold a single
                // parent and every walk upwards has one path.
                if (c < 0 || static_cast<std::size_t>(c) >= n ||
                    parent_of[static_cast<std::size_t>(c)] != -1)
                    return read.fail("the node tree is malformed");
                parent_of[static_cast<std::size_t>(c)] = static_cast<int>(i);
            }
        node_world.assign(n, Mat4{});
        for (std::size_t i = 0; i < n; ++i) node_world[i] = world_of(static_cast<int>(i), 0);
        joint_of.assign(n, -1);
        // Must come before the others: meshes() renumbers vertex joints through remap_, and
        // points() and clips() look nodes up in joint_of.
        if (!skeleton()) return false;
        if (!meshes()) return false;
        // An index is kept only if it names a vertex, so past this check there is at least one
        // vertex and the bounds below get real values.
        if (out.indices.empty()) return read.fail("the file holds no triangles");
        points();
        // Without a skin no node is a joint, so clips would have nothing to move.
        if (!g.skins.empty() && !clips()) return false;
        out.bounds_min = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                          std::numeric_limits<float>::max()};
        // The box starts inside out, lowest corner at the largest float and highest at its
        // negative, so the first vertex sets both corners.
        out.bounds_max = -1 * out.bounds_min;
        for (const ModelVertex& v : out.vertices) {
            out.bounds_min = {std::min(out.bounds_min.x, v.position.x),
                              std::min(out.bounds_min.y, v.position.y),
                              std::min(out.bounds_min.z, v.position.z)};
            out.bounds_max = {std::max(out.bounds_max.x, v.position.x),
                              std::max(out.bounds_max.y, v.position.y),
                              std::max(out.bounds_max.z, v.position.z)};
        }
        return true;
    }

    // Multiplies the local matrices from the node up to its scene root, parents on the left. The
    // depth limit ends the walk if nodes are each other's ancestors, which the single-parent check
    // alone does not rule out.
    Mat4 world_of(int node, int depth) {
        if (depth > 256) return Mat4{};
        const Mat4 local = matrix_of(local_pose(g.nodes[static_cast<std::size_t>(node)]));
        const int p = parent_of[static_cast<std::size_t>(node)];
        return p < 0 ? local : world_of(p, depth + 1) * local;
    }

    // Fills the skeleton from the first skin, with every parent ahead of its children, so poses
    // can be worked out in one pass from front to back. A file without a skin gets a single
    // resting joint called root.
    bool skeleton() {
        Skeleton& s = out.skeleton;
        if (g.skins.empty()) {
            s.names = {"root"};
            s.parents = {-1};
            s.rest = {JointPose{}};
            s.inverse_bind = {Mat4{}};
            return true;
        }
        const tinygltf::Skin& skin = g.skins.front();
        const std::size_t count = skin.joints.size();
        if (count == 0) return read.fail("the skin has no joints");
        // Joint numbers are stored in a byte per vertex slot, and 255 joints use 0 to 254.
        if (count > 255) return read.fail("the skin has more joints than a vertex can name (255)");
        std::vector<Mat4> ibm(count);
        if (skin.inverseBindMatrices >= 0) {
            std::vector<float> m;
            if (!read.floats(skin.inverseBindMatrices, 16, m)) return false;
            if (m.size() != count * 16)
                return read.fail("the skin's inverse bind matrices do not match its joints");
            for (std::size_t j = 0; j < count; ++j) {
                std::copy(m.begin() + static_cast<std::ptrdiff_t>(j * 16),
                          m.begin() + static_cast<std::ptrdiff_t>(j * 16 + 16), ibm[j].m);
                // Mirrored like the nodes and vertices, so that all three multiply together in one
                // frame.
                ibm[j] = mirror(ibm[j]);
            }
        }
        // The file's joint order, then parents first.
        std::vector<int> skin_index(g.nodes.size(), -1);
        // Maps a node to its place in the skin's list; -1 afterwards means the node is not a
        // joint.
        for (std::size_t j = 0; j < count; ++j) {
            const int node = skin.joints[j];
            if (node < 0 || static_cast<std::size_t>(node) >= g.nodes.size() ||
                skin_index[static_cast<std::size_t>(node)] >= 0)
                return read.fail("the skin names a joint twice or one that does not exist");
            skin_index[static_cast<std::size_t>(node)] = static_cast<int>(j);
        }
        // Finds the nearest ancestor that is a joint, stepping over plain nodes in between, and
        // returns its node index or -1.
        auto joint_parent = [&](int node) {
            for (int p = parent_of[static_cast<std::size_t>(node)]; p >= 0;
                 p = parent_of[static_cast<std::size_t>(p)])
                if (skin_index[static_cast<std::size_t>(p)] >= 0) return p;
            return -1;
        };
        std::vector<int> order;
        std::vector<bool> placed(count, false);
        // Each pass places the joints whose parent already has a number. For a file order of arm,
        // root, hand, the first pass places only root as 0; the second places arm as 1 and then
        // hand as 2, so `order` becomes 1, 0, 2.
        while (order.size() < count) {
            const std::size_t before = order.size();
            for (std::size_t j = 0; j < count; ++j) {
                if (placed[j]) continue;
                const int p = joint_parent(skin.joints[j]);
                if (p < 0 || joint_of[static_cast<std::size_t>(p)] >= 0) {
                    joint_of[static_cast<std::size_t>(skin.joints[j])] =
                        static_cast<int>(order.size());
                    order.push_back(static_cast<int>(j));
                    placed[j] = true;
                }
            }
            // A pass that places nothing means the joints left over wait for each other, and
            // further passes would never end.
            if (order.size() == before) return read.fail("the skin's joints form a loop");
        }
        remap_.assign(count, 0);
        for (std::size_t k = 0; k < count; ++k) {
            const std::size_t j = static_cast<std::size_t>(order[k]);
            const int node = skin.joints[j];
            // Vertices name joints by the file's order, so this table translates them; meshes()
            // relies on it.
            remap_[j] = static_cast<std::uint8_t>(k);
            const tinygltf::Node& nd = g.nodes[static_cast<std::size_t>(node)];
            // An unnamed joint is named after its new number, not its place in the file.
            s.names.push_back(nd.name.empty() ? "joint" + std::to_string(k) : nd.name);
            const int p = joint_parent(node);
            // The parent was numbered earlier, so this index is always below k.
            s.parents.push_back(p < 0 ? -1 : joint_of[static_cast<std::size_t>(p)]);
            JointPose rest = local_pose(nd);
            if (p < 0) {
                // A root joint's non-joint ancestors still place it.
                const int up = parent_of[static_cast<std::size_t>(node)];
                if (up >= 0) {
                    const Mat4 w = node_world[static_cast<std::size_t>(node)];
                    rest.translation = w.translation();
                }
            }
            s.rest.push_back(rest);
            // When the file gives no inverse bind matrices, the joint's place in the scene at rest
            // serves as its bind pose.
            s.inverse_bind.push_back(skin.inverseBindMatrices >= 0
                                         ? ibm[j]
                                         : node_world[static_cast<std::size_t>(node)].inverse());
        }
        return true;
    }

    // Adds the triangles of every node that has a mesh to one shared vertex and index list. A mesh
    // used by two nodes is added twice, each copy with its own node's transform.
    bool meshes() {
        for (std::size_t ni = 0; ni < g.nodes.size(); ++ni) {
            const tinygltf::Node& node = g.nodes[ni];
            if (node.mesh < 0) continue;
            if (static_cast<std::size_t>(node.mesh) >= g.meshes.size())
                return read.fail("a node names a missing mesh");
            // Needs both a skin in the file and one on the node; a plain mesh in a skinned file is
            // placed by its node like a static one.
            const bool skinned = !g.skins.empty() && node.skin >= 0;
            if (skinned && node.skin != 0) return read.fail("a model may carry one skin only");
            const Mat4 world = node_world[ni];
            const Mat4 normal_matrix = world.inverse();  // used transposed
            for (const tinygltf::Primitive& prim :
                 g.meshes[static_cast<std::size_t>(node.mesh)].primitives) {
                // Points, lines, strips and fans are passed over without an error; -1 is a mode
                // left unset, taken as triangles.
                if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1) continue;
                if (!primitive(prim, skinned, world, normal_matrix)) return false;
            }
        }
        return true;
    }

    // Appends one primitive: reads its attributes, checks that their lengths agree, then writes
    // mirrored vertices and shifted indices. `inv` is the inverse of `world`, used for normals
    // only. On failure some vertices may already be in the model, which load_model() then drops.
    bool primitive(const tinygltf::Primitive& prim, bool skinned, const Mat4& world,
                   const Mat4& inv) {
        auto attr = [&](const char* name) {
            auto it = prim.attributes.find(name);
            return it == prim.attributes.end() ? -1 : it->second;
        };
        std::vector<float> pos, nrm, uv, col, wts;
        std::vector<std::uint32_t> jnt, idx;
        if (attr("POSITION") < 0) return read.fail("a mesh has no positions");
        if (!read.floats(attr("POSITION"), 3, pos)) return false;
        // The positions decide the vertex count, and the other attributes are measured against it.
        const std::size_t count = pos.size() / 3;
        if (attr("NORMAL") >= 0 && !read.floats(attr("NORMAL"), 3, nrm)) return false;
        if (attr("TEXCOORD_0") >= 0 && !read.floats(attr("TEXCOORD_0"), 2, uv)) return false;
        if (attr("COLOR_0") >= 0) {
            const int a = attr("COLOR_0");
            const bool rgb = g.accessors[static_cast<std::size_t>(a)].type == TINYGLTF_TYPE_VEC3;
            if (!read.floats(a, rgb ? 3 : 4, col)) return false;
            if (rgb) {
                std::vector<float> rgba;
                // Three-part colours are widened to four with a last component of 0, so the code
                // below has one layout to read.
                for (std::size_t k = 0; k < count; ++k)
                    rgba.insert(rgba.end(), {col[k * 3], col[k * 3 + 1], col[k * 3 + 2], 0});
                col = std::move(rgba);
            }
        }
        if (skinned) {
            if (attr("JOINTS_0") < 0 || attr("WEIGHTS_0") < 0)
                return read.fail("a skinned mesh has no joints or weights");
            if (!read.uints(attr("JOINTS_0"), 4, jnt) || !read.floats(attr("WEIGHTS_0"), 4, wts))
                return false;
        }
        if ((!nrm.empty() && nrm.size() != count * 3) || (!uv.empty() && uv.size() != count * 2) ||
            (!col.empty() && col.size() != count * 4) ||
            (skinned && (jnt.size() != count * 4 || wts.size() != count * 4)))
            return read.fail("a mesh's attributes differ in length");
        if (prim.indices >= 0) {
            if (!read.uints(prim.indices, 1, idx)) return false;
        } else {
            // With no index list the vertices are taken in order, each three making a triangle.
            idx.resize(count);
            for (std::size_t k = 0; k < count; ++k) idx[k] = static_cast<std::uint32_t>(k);
        }
        if (idx.size() % 3) return read.fail("a mesh's index count is not a multiple of three");
        // Indices in the file count from the primitive's own first vertex. If 24 vertices are
        // already stored, index 0 here becomes 24 in the model.
        const std::size_t first = out.vertices.size();
        for (std::size_t k = 0; k < count; ++k) {
            ModelVertex v;
            Vec3 p{pos[k * 3], pos[k * 3 + 1], pos[k * 3 + 2]};
            Vec3 n = nrm.empty() ? Vec3{0, 1, 0} : Vec3{nrm[k * 3], nrm[k * 3 + 1], nrm[k * 3 + 2]};
            // Mirrored before `world` is applied, because node matrices are already in the
            // engine's frame.
            p = mirror(p);
            n = mirror(n);
            // Static vertices are moved to their place in the scene once, here. Skinned ones stay
            // where the mesh has them, since the joints place them when drawn.
            if (!skinned) {
                p = world.transform_point(p);
                // Normals go by the inverse transpose.
                n = Vec3{inv.m[0] * n.x + inv.m[1] * n.y + inv.m[2] * n.z,
                         inv.m[4] * n.x + inv.m[5] * n.y + inv.m[6] * n.z,
                         inv.m[8] * n.x + inv.m[9] * n.y + inv.m[10] * n.z};
            }
            const float len = n.length();
            v.position = p;
            // The transform above can change a normal's length: with X doubled, (0.6, 0.8, 0)
            // becomes (0.3, 0.8, 0) and has to be made unit again. A normal of length zero points
            // up.
            v.normal = len > 0 ? n * (1 / len) : Vec3{0, 1, 0};
            if (!uv.empty()) v.uv[0] = uv[k * 2], v.uv[1] = uv[k * 2 + 1];
            if (!col.empty())
                v.color = {col[k * 4], col[k * 4 + 1], col[k * 4 + 2], col[k * 4 + 3]};
            if (skinned) {
                float sum = 0;
                for (std::size_t c = 0; c < 4; ++c) {
                    // Checked even when the slot's weight is 0, because remap_ is read either way.
                    const std::uint32_t j = jnt[k * 4 + c];
                    if (j >= remap_.size())
                        return read.fail("a vertex names a joint the skin does not have");
                    v.joints[c] = remap_[j];
                    // Negative weights count as 0, and the rest are scaled to add up to 1: 0.5,
                    // 0.5, 0.25 and -0.1 sum to 1.25 and become 0.4, 0.4, 0.2 and 0.
                    v.weights[c] = std::max(0.0f, wts[k * 4 + c]);
                    sum += v.weights[c];
                }
                // With no weight at all the vertex follows its first joint fully, which avoids
                // dividing by zero.
                if (!(sum > 0))
                    v.weights = {1, 0, 0, 0};
                else
                    for (float& w : v.weights) w /= sum;
            }
            out.vertices.push_back(v);
        }
        for (std::size_t t = 0; t < idx.size(); t += 3) {
            // Compared with this primitive's count before the shift, so a triangle cannot reach
            // into another primitive's vertices.
            if (idx[t] >= count || idx[t + 1] >= count || idx[t + 2] >= count)
                return read.fail("a mesh's index points past its vertices");
            // Kept in order: mirrored, a glTF front face winds the way the engine's own box
            // and plane faces do (its cross product points away from the normal).
            for (std::size_t c = 0; c < 3; ++c)
                out.indices.push_back(static_cast<std::uint32_t>(first + idx[t + c]));
        }
        return true;
    }

    // Turns named nodes that are neither meshes nor joints into points that hang from a joint.
    // Only the position is kept, not the node's rotation or scale.
    void points() {
        for (std::size_t ni = 0; ni < g.nodes.size(); ++ni) {
            const tinygltf::Node& node = g.nodes[ni];
            if (node.mesh >= 0 || joint_of[ni] >= 0 || node.name.empty()) continue;
            ModelPoint p;
            p.name = node.name;
            Mat4 local = matrix_of(local_pose(node));
            int up = parent_of[ni];
            // Gathers the transforms of plain nodes on the way up until a joint is reached, so the
            // offset is in that joint's own frame.
            while (up >= 0 && joint_of[static_cast<std::size_t>(up)] < 0) {
                local = matrix_of(local_pose(g.nodes[static_cast<std::size_t>(up)])) * local;
                up = parent_of[static_cast<std::size_t>(up)];
            }
            // With no joint above it the point goes to joint 0, and its offset is its place in the
            // scene.
            p.joint = up >= 0 ? joint_of[static_cast<std::size_t>(up)] : 0;
            p.offset =
                (up >= 0 || g.skins.empty()) ? local.translation() : node_world[ni].translation();
            out.points.push_back(std::move(p));
        }
    }

    // Reads each animation as a clip whose channels each move one part of one joint. Channels that
    // do not move a joint are skipped, and a clip left with none stays in the list, so clips keep
    // the file's order and numbering.
    bool clips() {
        for (const tinygltf::Animation& a : g.animations) {
            Clip clip;
            clip.name = a.name;
            for (const tinygltf::AnimationChannel& ch : a.channels) {
                if (ch.target_node < 0 ||
                    static_cast<std::size_t>(ch.target_node) >= g.nodes.size())
                    continue;
                const int joint = joint_of[static_cast<std::size_t>(ch.target_node)];
                if (joint < 0) continue;  // moves something that is not a joint
                if (ch.sampler < 0 || static_cast<std::size_t>(ch.sampler) >= a.samplers.size())
                    return read.fail("clip \"" + a.name + "\" names a missing sampler");
                const tinygltf::AnimationSampler& s =
                    a.samplers[static_cast<std::size_t>(ch.sampler)];
                Channel c;
                c.joint = joint;
                // Values per key: three for a translation or scale, four for a rotation.
                int width = 3;
                if (ch.target_path == "translation")
                    c.path = Channel::Path::Translation;
                else if (ch.target_path == "rotation")
                    c.path = Channel::Path::Rotation, width = 4;
                else if (ch.target_path == "scale")
                    c.path = Channel::Path::Scale;
                else
                    continue;  // morph weights: none here
                c.step = s.interpolation == "STEP";
                if (!read.floats(s.input, 1, c.times)) return false;
                std::vector<float> v;
                if (!read.floats(s.output, width, v)) return false;
                const std::size_t keys = c.times.size();
                const bool cubic = s.interpolation == "CUBICSPLINE";
                // A cubic channel has three values for each key, so 5 rotation keys need 5 * 4 * 3
                // = 60 floats instead of 20. A channel without keys is refused, which makes the
                // back() below valid.
                if (keys == 0 ||
                    v.size() != keys * static_cast<std::size_t>(width) * (cubic ? 3 : 1))
                    return read.fail("clip \"" + a.name +
                                     "\" has keys and values that do not match");
                // Equal times are allowed. Written as a negated comparison so that a time that is
                // not a number is refused too.
                for (std::size_t k = 1; k < keys; ++k)
                    if (!(c.times[k] >= c.times[k - 1]))
                        return read.fail("clip \"" + a.name + "\" has keys out of order");
                c.values.resize(keys * static_cast<std::size_t>(width));
                for (std::size_t k = 0; k < keys; ++k) {
                    // A cubic key is (in tangent, value, out tangent): keep the value, play it
                    // linear.
                    const float* src =
                        v.data() + (cubic ? (k * 3 + 1) : k) * static_cast<std::size_t>(width);
                    float* dst = c.values.data() + k * static_cast<std::size_t>(width);
                    if (c.path == Channel::Path::Rotation) {
                        // Keys get the same mirror as the rest pose, or a playing joint would
                        // leave the frame its mesh is in. Rotations are stored w first, unlike in
                        // the file.
                        const Quat q = mirror(Quat{src[3], src[0], src[1], src[2]});
                        dst[0] = q.w, dst[1] = q.x, dst[2] = q.y, dst[3] = q.z;
                    } else if (c.path == Channel::Path::Translation) {
                        dst[0] = -src[0], dst[1] = src[1], dst[2] = src[2];
                    } else {
                        dst[0] = src[0], dst[1] = src[1], dst[2] = src[2];
                    }
                }
                // A clip lasts until the latest final key of its channels: channels ending at 1.0
                // and 1.5 give 1.5.
                clip.duration = std::max(clip.duration, c.times.back());
                clip.channels.push_back(std::move(c));
            }
            out.clips.push_back(std::move(clip));
        }
        return true;
    }

    std::vector<std::uint8_t> remap_;  // file joint index -> ours
};

}  // namespace

// Returns the whole model or an error naming the path and the reason; a half-filled one never
// leaves here.
base::Result<Model> load_model(const std::string& path) {
    tinygltf::TinyGLTF gltf;
    tinygltf::Model g;
    std::string err, warn;
    // Picks the parser by the ending alone, in lower case: any other name is read as the text
    // form.
    const bool binary = path.size() >= 4 && path.compare(path.size() - 4, 4, ".glb") == 0;
    const bool ok = binary ? gltf.LoadBinaryFromFile(&g, &err, &warn, path)
                           : gltf.LoadASCIIFromFile(&g, &err, &warn, path);
    if (!ok)
        return base::error("model \"" + path + "\": " + (err.empty() ? "not a glTF file" : err));
    Model m;
    m.path = path;
    std::string why;
    // The braces fill Loader's members in the order they are declared, so moving a member means
    // changing this line. Reader writes its reason into `why`, which is read after run() returns
    // false.
    Loader loader{g, m, Reader(g, why), {}, {}, {}, {}};
    if (!loader.run()) return base::error("model \"" + path + "\": " + why);
    // Shared by all loads and atomic, so loads on different threads still get different ids.
    // Counting starts at 1, failed loads use no number, and the same file loaded twice gets two
    // ids.
    static std::atomic<std::uint64_t> loads{0};
    m.id = ++loads;
    return m;
}

}  // namespace render
