/*
 * Turns JSON scene values into typed component fields and back, and stores the component
 * declarations that make this possible. A loader reports failure by returning false with a message
 * left in the LoadContext, which also resolves object ids and prefab names. One process-wide
 * registry owns the declarations and indexes them by name and by C++ type; dumping a component
 * walks the field list of its declaration.
 */
#include "platform/engine/type_registry.hpp"

#include <cmath>
#include <limits>

#include "platform/engine/audio_source.hpp"
#include "platform/engine/world.hpp"

namespace engine {

// Ids in the local map win over the same id in the outer scene, which is searched only when
// outer_scene is not negative and a world is set.
GameObject* LoadContext::resolve(const std::string& id) const {
    if (ids) {
        if (auto it = ids->find(id); it != ids->end()) return it->second;
    }
    if (outer_scene >= 0 && world) return world->find_by_data_id(id, outer_scene);
    return nullptr;
}

bool LoadContext::prefab_exists(const std::string& name) const {
    return world && world->content().has_prefab(name);
}

bool json_to_float(const Json& j, float& out) {
    if (!j.is_number()) return false;
    const double d = j.get<double>();
    // The negated comparison also rejects NaN, for which every ordered comparison is false. The
    // check must precede the cast: 1e39 exceeds float's maximum of about 3.4e38.
    if (!(std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max()))) return false;
    out = static_cast<float>(d);
    return true;
}

namespace {
// On failure, out may already hold earlier elements, so callers pass a local array and assign the
// field only after success. For [1, 1e39, 0] the error is "[1] number out of range".
bool load_floats(const Json& j, float* out, std::size_t n, LoadContext& c, const char* what) {
    if (!j.is_array() || j.size() != n) return c.fail(std::string("expects ") + what);
    for (std::size_t i = 0; i < n; ++i) {
        if (!j[i].is_number()) return c.fail(std::string("expects ") + what);
        if (!json_to_float(j[i], out[i]))
            return c.fail("[" + std::to_string(i) + "] number out of range");
    }
    return true;
}
}  // namespace

bool Codec<Vec3>::load(Vec3& v, const Json& j, LoadContext& c) {
    float f[3];
    if (!load_floats(j, f, 3, c, "[x, y, z]")) return false;
    v = {f[0], f[1], f[2]};
    return true;
}

bool Codec<Quat>::load(Quat& v, const Json& j, LoadContext& c) {
    float f[3];
    if (!load_floats(j, f, 3, c, "Euler angles [x, y, z] in degrees")) return false;
    v = Quat::euler(f[0], f[1], f[2]);
    return true;
}

Json Codec<Quat>::dump(const Quat& v) {
    Vec3 e = v.to_euler();
    return Json::array({e.x, e.y, e.z});
}

bool Codec<Color>::load(Color& v, const Json& j, LoadContext& c) {
    float f[4] = {1, 1, 1, 1};
    // With three numbers f[3] keeps its initial 1, so [0.5, 0, 0] loads with alpha 1.
    if (j.is_array() && j.size() == 3) {
        if (!load_floats(j, f, 3, c, "[r, g, b] or [r, g, b, a]")) return false;
    } else if (!load_floats(j, f, 4, c, "[r, g, b] or [r, g, b, a]")) {
        return false;
    }
    v = {f[0], f[1], f[2], f[3]};
    return true;
}

bool Codec<PrefabRef>::load(PrefabRef& v, const Json& j, LoadContext& c) {
    if (j.is_null()) {
        v = {};
        return true;
    }
    if (!j.is_string()) return c.fail("expects an object template name");
    // Checked before v changes, so an unknown name leaves the old reference in place. Without a
    // world every name counts as unknown.
    if (!c.prefab_exists(j.get<std::string>()))
        return c.fail("refers to unknown object template \"" + j.get<std::string>() + "\"");
    v.name = j.get<std::string>();
    return true;
}

Json dump_object_ref(const GameObject* o) {
    if (!o) return nullptr;
    return o->data_id().empty() ? o->name() : o->data_id();
}

TypeRegistry& TypeRegistry::global() {
    static TypeRegistry r;
    return r;
}

ComponentType& TypeRegistry::insert(std::unique_ptr<ComponentType> t) {
    // Live components point at their declaration: a name registered again keeps the first one.
    auto it = by_name_.find(t->name);
    if (it != by_name_.end()) return *it->second;
    ComponentType& ref = *t;
    // The raw pointer must be taken before the move below empties t. It stays valid because
    // by_name_ owns the heap object, which does not move on a rehash.
    by_cpp_[t->cpp] = t.get();
    by_name_[t->name] = std::move(t);
    return ref;
}

const ComponentType* TypeRegistry::find(std::string_view name) const {
    auto it = by_name_.find(std::string(name));
    return it == by_name_.end() ? nullptr : it->second.get();
}

const ComponentType* TypeRegistry::find(std::type_index cpp) const {
    auto it = by_cpp_.find(cpp);
    return it == by_cpp_.end() ? nullptr : it->second;
}

void TypeRegistry::add_absent(std::string name, std::string owner) {
    absent_.insert_or_assign(std::move(name), std::move(owner));
}

const std::string* TypeRegistry::absent(std::string_view name) const {
    if (find(name)) return nullptr;
    auto it = absent_.find(std::string(name));
    return it == absent_.end() ? nullptr : &it->second;
}

std::vector<std::string> TypeRegistry::names() const {
    std::vector<std::string> out;
    // Hash map order, so callers needing a stable list must sort it.
    for (auto& [n, t] : by_name_) out.push_back(n);
    return out;
}

Json dump_component(const Component& c) {
    Json j = Json::object();
    j["type"] = std::string(c.type_name());
    j["enabled"] = c.enabled();
    // A component without a declaration dumps only its type and enabled state.
    if (auto* t = c.type())
        for (auto& f : t->fields) j[f.name] = f.dump(c);
    return j;
}

}  // namespace engine

#include "platform/engine/camera.hpp"

namespace engine {
void register_engine_types() {
    auto& r = TypeRegistry::global();
    r.add<Camera>("Camera");
    r.add<AudioSource>("AudioSource");
}
}  // namespace engine
