// Building objects from scene data: JSON entries (and the templates they place) become
// objects and components in two passes, so references may point forward in the file. Nothing
// runs until the whole batch has been built and wired; a failure drops the batch unseen.
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "platform/device/log.hpp"
#include "platform/engine/layers.hpp"
#include "platform/engine/world.hpp"
#include "platform/engine/world_entry.hpp"

namespace engine {

namespace {
constexpr int kMaxDepth = 64;  // guards against a template that contains itself
// Templates holding copies of each other multiply (thirteen levels of four copies make 16.7
// million objects); the game's largest scene makes a few thousand.
constexpr std::size_t kMaxObjectsPerLoad = 100000;
}  // namespace

// Working state of one load. build_object fills created and pending in the first pass,
// build_inactive then loads the fields from pending, and whatever the outcome takes created out,
// either to activate it or to discard it.
struct World::BuildState {
    // A component whose fields wait for the second pass. The pointers are borrowed: data points
    // into the scene's or template's JSON, which must stay alive and unmoved until that pass is
    // over, and ids points into scopes.
    struct Pending {
        Component* component;
        const ComponentType* type;
        const Json* data;
        GameObject* object;
        std::string file;
        const std::unordered_map<std::string, GameObject*>* ids;
    };
    // Parents come before their children, because an object is appended before its children are
    // built. Finding the root of an entry and working out the active state both rely on this
    // order.
    std::vector<GameObject*> created;
    std::vector<Pending> pending;
    // One id map for the outer data and one for each template instance. Each map sits behind a
    // unique_ptr so that its address survives growth of the vector; build_object holds references
    // to outer maps while nested instances append new ones.
    std::vector<std::unique_ptr<std::unordered_map<std::string, GameObject*>>> scopes;
    // Set at the point of failure, just before build_object returns false; callers pass the false
    // up without touching it.
    std::string error;
};

namespace {
// Any other key fails the load, so a misspelling such as "postion" is reported instead of leaving
// the object silently at its default place.
const std::unordered_set<std::string> kObjectKeys = {"id",         "name",     "tag",      "layer",
                                                     "active",     "position", "rotation", "scale",
                                                     "components", "children", "prefab"};

// Only for a key the object has.
base::Result<Vec3> read_vec(const Json& j, const char* key) {
    const Json& v = j[key];
    if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() ||
        !v[2].is_number())
        return base::error(std::string("\"") + key + "\" expects [x, y, z]");
    Vec3 r;
    // The components go into a local value, so a refusal on the third number cannot leave a
    // half-written vector in the transform.
    if (!json_to_float(v[0], r.x) || !json_to_float(v[1], r.y) || !json_to_float(v[2], r.z))
        return base::error(std::string("\"") + key + "\": number out of range");
    return r;
}

std::string where(const std::string& file, const std::string& object) {
    return file + ": object \"" + object + "\": ";
}

// The component types of parts left out of the build that this world has skipped: each is
// logged the first time only, since the ads-caller object and the native panels come back
// with every scene.
struct AbsentTypesSkipped {
    explicit AbsentTypesSkipped(World&) {}
    std::unordered_set<std::string> names;
};

void note_absent(World& world, const std::string& place, const std::string& type,
                 const std::string& owner) {
    // insert() reports false for a type already in the set, which ends the call before logging.
    // The set is a service of the world, so a new world logs each type once again.
    if (!world.service<AbsentTypesSkipped>().names.insert(type).second) return;
    device::log(place + "component \"" + type + "\" skipped: " + owner +
                " is not in this build (further ones are skipped silently)");
}

// How many objects an entry makes, counted (saturating just past the bound) before anything
// is built: building a hundred thousand objects only to drop them again takes seconds, and
// far longer under a memory checker. Malformed entries count as what they would make so far;
// the build itself reports what is wrong with them.
std::size_t count_objects(const Json& j, Content& content,
                          std::unordered_map<std::string, std::size_t>& per_template, int depth) {
    // Once a sum reaches 100001 the exact number no longer matters. Stopping there also keeps
    // additions small: at most 100000 so far plus at most 100001 from one child, so nothing can
    // overflow.
    constexpr std::size_t kPast = kMaxObjectsPerLoad + 1;
    // Depth 64 is still counted and 65 is not, the same limit build_object applies. A template
    // that contains itself therefore ends the recursion here, and the build then reports the
    // nesting.
    if (depth > kMaxDepth || !j.is_object()) return 0;
    if (j.contains("prefab")) {
        if (!j["prefab"].is_string()) return 0;
        const std::string name = j["prefab"].get<std::string>();
        // Each template is walked once and its count reused, so multiplying templates stay cheap
        // to count. If A is one object with four copies of B, and B makes 5, then A makes 1 + 4 *
        // 5 = 21 after a single walk of B.
        if (auto known = per_template.find(name); known != per_template.end()) return known->second;
        auto tmpl = content.prefab(name);
        if (!tmpl) return 0;
        // The entry itself adds nothing: the template's root becomes the instance, so the entry
        // makes exactly as many objects as the template.
        const std::size_t n = count_objects(**tmpl, content, per_template, depth + 1);
        per_template.emplace(name, n);
        return n;
    }
    std::size_t n = 1;
    if (j.contains("children") && j["children"].is_array())
        for (const Json& child : j["children"]) {
            n += count_objects(child, content, per_template, depth + 1);
            if (n >= kPast) return kPast;
        }
    return n;
}
}  // namespace

// Builds one entry and everything below it, appending objects to st.created and components to
// st.pending. On failure it leaves the partial objects in place; build_inactive discards the whole
// batch. The first object appended is the entry's root, also when the entry places a template.
bool World::build_object(const Json& j, GameObject* parent, int scene, BuildState& st,
                         std::unordered_map<std::string, GameObject*>& ids, const std::string& file,
                         int depth) {
    if (depth > kMaxDepth) {
        st.error = file + ": objects nested too deeply (a template that contains itself?)";
        return false;
    }
    if (!j.is_object()) {
        st.error = file + ": every object entry must be a JSON object";
        return false;
    }
    // Worked out before the checks so that their messages can name the object. A "name" that is
    // not text falls back to "GameObject" here and is refused after the key check.
    std::string name = j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>()
                                                                   : std::string("GameObject");
    for (auto& [k, v] : j.items()) {
        if (!kObjectKeys.count(k)) {
            st.error = where(file, name) + "unknown key \"" + k + "\"";
            return false;
        }
    }
    if (j.contains("name") && !j["name"].is_string()) {
        st.error = where(file, name) + "\"name\" expects a text";
        return false;
    }

    GameObject* o = nullptr;
    if (j.contains("prefab")) {
        if (!j["prefab"].is_string()) {
            st.error = where(file, name) + "\"prefab\" expects a template name";
            return false;
        }
        std::string pname = j["prefab"].get<std::string>();
        // The instance may override the root's own settings, such as tag or position, but not the
        // template's contents.
        if (j.contains("components") || j.contains("children")) {
            st.error = where(file, name) + "a template instance takes no components or children";
            return false;
        }
        auto tmpl = content_.prefab(pname);
        if (!tmpl) {
            st.error = where(file, name) + "cannot load object template \"" + pname +
                       "\": " + tmpl.error();
            return false;
        }
        // A template has its own id scope: its references resolve inside it.
        st.scopes.push_back(std::make_unique<std::unordered_map<std::string, GameObject*>>());
        auto& inner = *st.scopes.back();
        // The nested call appends the template's root first, so this index finds it afterwards
        // however many objects the template adds.
        std::size_t before = st.created.size();
        if (!build_object(**tmpl, parent, scene, st, inner, content_.prefab_path(pname), depth + 1))
            return false;
        o = st.created[before];
        // Only a name that was given replaces the template's; the "GameObject" fallback must not
        // overwrite it.
        if (j.contains("name")) o->name_ = name;
    } else {
        // Tested before new_object, so a batch never holds more than the limit even where
        // count_objects counted an entry as less than it makes.
        if (st.created.size() >= kMaxObjectsPerLoad) {
            st.error = where(file, name) + "one load makes more than " +
                       std::to_string(kMaxObjectsPerLoad) +
                       " objects (templates that hold copies of each other multiply)";
            return false;
        }
        o = new_object(name, scene);
        st.created.push_back(o);
        if (parent) {
            o->parent_ = parent;
            parent->children_.push_back(o);
        }
    }

    // From here a new object and a template's root are treated alike: a key that is present
    // overrides, a missing one leaves the value as it was. The first error is kept, and the later
    // steps are skipped while err is set.
    std::string err;
    if (j.contains("tag")) {
        if (!j["tag"].is_string())
            err = "\"tag\" expects a text";
        else
            o->tag_ = j["tag"].get<std::string>();
    }
    if (err.empty() && j.contains("layer")) {
        const Json& layer = j["layer"];
        if (layer.is_string()) {
            // Names resolve at load time, so the layer must have been named before the data that
            // uses it is built.
            const int index = layer_named(layer.get<std::string>());
            if (index < 0)
                err = "unknown layer name \"" + layer.get<std::string>() + "\"";
            else
                o->layer_ = index;
        } else if (!layer.is_number_integer() || layer.get<std::int64_t>() < 0 ||
                   layer.get<std::int64_t>() >= kLayerCount) {
            // As a signed 64-bit value an unsigned one beyond 2^63 reads negative, never in range.
            err = "\"layer\" expects a whole number 0..31 or a layer name";
        } else {
            o->layer_ = static_cast<int>(layer.get<std::int64_t>());
        }
    }
    if (err.empty() && j.contains("active")) {
        if (!j["active"].is_boolean())
            err = "\"active\" expects true or false";
        else
            o->active_self_ = j["active"].get<bool>();
    }
    Transform& t = o->transform_;
    const auto apply_vec = [&](const char* key, auto apply) {
        if (!err.empty() || !j.contains(key)) return;
        auto v = read_vec(j, key);
        if (v)
            apply(*v);
        else
            err = v.error();
    };
    apply_vec("position", [&](Vec3 v) { t.set_local_position(v); });
    apply_vec("rotation", [&](Vec3 v) { t.set_local_rotation(Quat::euler(v)); });
    apply_vec("scale", [&](Vec3 v) { t.set_local_scale(v); });
    if (err.empty() && j.contains("id")) {
        if (!j["id"].is_string() || j["id"].get<std::string>().empty())
            err = "\"id\" expects a non-empty text";
        else if (ids.count(j["id"].get<std::string>()))
            err = "duplicate id \"" + j["id"].get<std::string>() + "\"";
        else {
            // For a template instance this is the map of the surrounding data, so references
            // outside the template find its root under this id. The template's own id for the
            // root, if it has one, stays in the inner map, while data_id_ takes the outer one.
            ids[j["id"].get<std::string>()] = o;
            o->data_id_ = j["id"].get<std::string>();
        }
    }
    if (!err.empty()) {
        st.error = where(file, o->name_) + err;
        return false;
    }

    if (j.contains("components")) {
        const Json& comps = j["components"];
        if (!comps.is_array()) {
            st.error = where(file, name) + "\"components\" expects an array";
            return false;
        }
        for (const Json& cj : comps) {
            if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
                st.error = where(file, name) + "every component needs a text \"type\"";
                return false;
            }
            std::string tname = cj["type"].get<std::string>();
            const ComponentType* t = TypeRegistry::global().find(tname);
            if (!t) {
                // A type known to belong to a part left out of the build is skipped together with
                // its data, so its fields are never checked. Only a name that is neither
                // registered nor listed as absent fails the load.
                if (const std::string* owner = TypeRegistry::global().absent(tname)) {
                    note_absent(*this, where(file, name), tname, *owner);
                    continue;
                }
            }
            if (!t || !t->create) {
                st.error = where(file, name) + "unknown component type \"" + tname + "\"";
                return false;
            }
            Component* c = o->attach(t->create(), false);
            if (cj.contains("enabled")) {
                if (!cj["enabled"].is_boolean()) {
                    st.error = where(file, name) + tname + ": \"enabled\" expects true or false";
                    return false;
                }
                // Set now rather than in the field pass, which skips this key; activation comes
                // only after both passes.
                c->enabled_ = cj["enabled"].get<bool>();
            }
            st.pending.push_back({c, t, &cj, o, file, &ids});
        }
    }
    if (j.contains("children")) {
        const Json& kids = j["children"];
        if (!kids.is_array()) {
            st.error = where(file, name) + "\"children\" expects an array";
            return false;
        }
        // Children share the id map and file of their parent, so an id must be unique across the
        // whole file, not just among siblings. Only a template instance opens a new map.
        for (const Json& k : kids)
            if (!build_object(k, o, scene, st, ids, file, depth + 1)) return false;
    }
    return true;
}

// Builds and wires a batch without activating it, so a caller can still adjust the roots before
// activate_built. On success roots has one object per entry, in data order; on failure both lists
// end up empty and the error has gone to fail(). outer_scene plays no part in placing objects and
// is only handed to the field loaders.
bool World::build_inactive(const Json& objects, const std::string& file, GameObject* parent,
                           int scene, std::vector<GameObject*>& roots,
                           std::vector<GameObject*>& created, int outer_scene) {
    // Cycles within the data are caught while building; a component whose awake instantiates
    // the template it belongs to is not data, and would recurse until the stack overflows.
    if (activation_nesting_ >= kMaxActivationNesting) {
        fail(file + ": not built: templates instantiated from components' awake nest more than " +
             std::to_string(kMaxActivationNesting) +
             " deep (does a template instantiate itself from a component field?)");
        return false;
    }
    BuildState st;
    st.scopes.push_back(std::make_unique<std::unordered_map<std::string, GameObject*>>());
    auto& ids = *st.scopes.back();
    bool ok = true;
    if (!objects.is_array()) {
        st.error = file + ": \"objects\" expects an array";
        ok = false;
    }
    if (ok) {
        // Shared by all entries of the load, so a template placed many times in a scene is counted
        // once.
        std::unordered_map<std::string, std::size_t> per_template;
        std::size_t total = 0;
        for (const Json& j : objects) {
            total += count_objects(j, content_, per_template, 0);
            if (total > kMaxObjectsPerLoad) {
                st.error = file + ": one load makes more than " +
                           std::to_string(kMaxObjectsPerLoad) +
                           " objects (templates that hold copies of each other multiply)";
                ok = false;
                break;
            }
        }
    }
    if (ok) {
        for (const Json& j : objects) {
            std::size_t before = st.created.size();
            if (!build_object(j, parent, scene, st, ids, file, 0)) {
                ok = false;
                break;
            }
            roots.push_back(st.created[before]);
        }
    }
    // Fields second, so references may point at objects that come later in the file.
    for (std::size_t i = 0; ok && i < st.pending.size(); ++i) {
        auto& p = st.pending[i];
        // Carries the id map of the scope the component was declared in, so the same id in two
        // instances of a template leads to a different object in each.
        LoadContext ctx{this, p.file, p.object->name_, p.ids, {}, outer_scene};
        for (auto& [key, value] : p.data->items()) {
            if (key == "type" || key == "enabled") continue;
            const FieldInfo* f = p.type->field(key);
            // Fields are strict like object keys: an unknown one fails the load. Fields the data
            // leaves out are not touched.
            if (!f) {
                st.error = where(p.file, p.object->name_) + p.type->name + ": unknown field \"" +
                           key + "\"";
                ok = false;
                break;
            }
            if (!f->load(*p.component, value, ctx)) {
                st.error =
                    where(p.file, p.object->name_) + p.type->name + "." + key + ": " + ctx.error;
                ok = false;
                break;
            }
        }
    }
    // Moved out before the result is looked at, because the discard below needs the objects of a
    // failed build too.
    created = std::move(st.created);
    if (!ok) {
        discard_built(created);
        created.clear();
        roots.clear();
        fail(st.error);
    }
    return ok;
}

void World::discard_built(const std::vector<GameObject*>& created) {
    // Never activated: no lifecycle to run, just unlink and drop.
    for (auto* o : created) {
        // Only a parent outside the batch needs its child list mended, as when a template was
        // being placed under an existing object. Links within the batch go away with it.
        if (o->parent_ && std::find(created.begin(), created.end(), o->parent_) == created.end()) {
            auto& sib = o->parent_->children_;
            sib.erase(std::remove(sib.begin(), sib.end(), o), sib.end());
        }
        for (auto& c : o->components_) c->expire_life();
        o->destroyed_ = true;
        o->expire_life();
    }
    objects_dirty_ = true;
    compact_objects();
}

// Starts a finished batch in two passes: first the flags of every object, then the components.
// Code run by the first component can therefore already see the right active state on the last
// object.
void World::activate_built(const std::vector<GameObject*>& created) {
    ++activation_nesting_;
    // Lowers the count on every way out, including an exception; otherwise the nesting check in
    // build_inactive would in time refuse ordinary loads.
    struct Leave {
        int& nesting;
        ~Leave() { --nesting; }
    } leave{activation_nesting_};
    for (auto* o : created) {
        // Parents come first in created, so a parent from this batch already has its final state.
        // With an inactive parent, a child whose own flag is true still ends up inactive in the
        // hierarchy.
        bool parent_active = o->parent_ ? o->parent_->active_hierarchy_ : true;
        o->active_hierarchy_ = parent_active && o->active_self_;
        o->lifecycle_started_ = true;
    }
    for (auto* o : created) {
        // Checked again for each object, since a component activated earlier may have destroyed or
        // deactivated this one.
        if (o->destroyed_ || !o->active_hierarchy_) continue;
        // Walks by index and reads the size anew each round, because an activated component may
        // add others to the same object, which would invalidate an iterator. Those added ones are
        // reached as well.
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            if (!o->active_hierarchy_) break;
            activate_component(c);
        }
    }
}

std::vector<GameObject*> World::build(const Json& objects, const std::string& file,
                                      GameObject* parent) {
    detail::Entered entered(this);
    std::vector<GameObject*> roots, created;
    // A parent decides the scene; without one the objects go to the active scene.
    int scene = parent ? parent->scene_handle_ : active_handle_;
    if (!build_inactive(objects, file, parent, scene, roots, created)) return {};
    activate_built(created);
    return roots;
}

GameObject* World::instantiate(const std::string& prefab, GameObject* parent) {
    // A list with a single entry sends the template through the same checks and limits as scene
    // data. The label passed as file appears in errors about this entry; errors inside the
    // template carry its own path.
    Json list = Json::array({Json{{"prefab", prefab}}});
    auto roots = build(list, "template \"" + prefab + "\"", parent);
    return roots.empty() ? nullptr : roots.front();
}

GameObject* World::instantiate_in_scene(const std::string& prefab, GameObject* parent) {
    detail::Entered entered(this);
    Json list = Json::array({Json{{"prefab", prefab}}});
    std::vector<GameObject*> roots, created;
    const int scene = parent ? parent->scene_handle_ : active_handle_;
    // Unlike the other ways to instantiate, this one also passes the scene as outer_scene, which
    // reaches the field loaders through LoadContext.
    if (!build_inactive(list, "template \"" + prefab + "\"", parent, scene, roots, created, scene))
        return nullptr;
    activate_built(created);
    return roots.front();
}

GameObject* World::instantiate(const std::string& prefab, Vec3 position, Quat rotation) {
    Json list = Json::array({Json{{"prefab", prefab}}});
    std::vector<GameObject*> roots, created;
    if (!build_inactive(list, "template \"" + prefab + "\"", nullptr, active_handle_, roots,
                        created))
        return nullptr;
    // The pose replaces the one from the template before activation, so components already find
    // the object in its final place when they wake. With no parent, the local pose is also the
    // world pose.
    roots.front()->transform_.set_local_position(position);
    roots.front()->transform_.set_local_rotation(rotation);
    activate_built(created);
    return roots.front();
}

}  // namespace engine
