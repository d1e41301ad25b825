#pragma once
// Scene objects: a name, tag, layer, active flag, parent and ordered children, a transform and
// a list of components. Objects are owned by their world; pointers to them stay valid until
// the end of the frame in which they are destroyed.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/math.hpp"

namespace engine {

class World;
class GameObject;

// Local pose relative to the parent, and the world pose it makes. The world matrix, rotation
// and scale are cached: changing a local value marks this transform and its whole subtree
// stale, and the next read rebuilds only the stale links of the chain. Reads are therefore
// cheap however deep the hierarchy, which matters because every frame asks many objects where
// they are while only a few of them move.
class Transform {
  public:
    const Vec3& local_position() const { return local_position_; }
    void set_local_position(Vec3 p) {
        local_position_ = p;
        mark_stale();
    }
    const Quat& local_rotation() const { return local_rotation_; }
    void set_local_rotation(Quat r) {
        local_rotation_ = r;
        mark_stale();
    }
    const Vec3& local_scale() const { return local_scale_; }
    void set_local_scale(Vec3 s) {
        local_scale_ = s;
        mark_stale();
    }

    GameObject& game_object() const { return *object_; }

    // Local to world: scale, then rotate, then move, then the parent's matrix.
    const Mat4& world_matrix() const {
        if (stale_) refresh();
        return world_;
    }
    Vec3 position() const { return world_matrix().translation(); }
    void set_position(Vec3 world_position);
    // The product of the rotations up the chain (scales do not skew it).
    Quat rotation() const {
        if (stale_) refresh();
        return world_rotation_;
    }
    void set_rotation(Quat world_rotation);
    Vec3 euler_angles() const { return rotation().to_euler(); }
    void set_euler_angles(Vec3 deg) { set_rotation(Quat::euler(deg)); }
    Vec3 local_euler_angles() const { return local_rotation_.to_euler(); }
    void set_local_euler_angles(Vec3 deg) { set_local_rotation(Quat::euler(deg)); }
    // The product of the scales up the chain.
    Vec3 lossy_scale() const {
        if (stale_) refresh();
        return world_scale_;
    }

    Vec3 forward() const { return rotation() * Vec3::forward(); }
    Vec3 right() const { return rotation() * Vec3::right(); }
    Vec3 up() const { return rotation() * Vec3::up(); }

    // Changes whenever this transform's world pose may have changed (its own local values, an
    // ancestor's, or its parent), so a value derived from the pose can be kept until it does.
    std::uint32_t version() const { return version_; }

    Vec3 transform_point(Vec3 local) const { return world_matrix().transform_point(local); }
    Vec3 inverse_transform_point(Vec3 world) const;
    void translate(Vec3 delta_world) { set_position(position() + delta_world); }
    void rotate(Vec3 euler_deg_local) {
        set_local_rotation(local_rotation_ * Quat::euler(euler_deg_local));
    }
    void look_at(Vec3 target) { set_rotation(Quat::look_rotation(target - position())); }

  private:
    friend class GameObject;
    // A stale transform's descendants are all stale too, so marking stops at the first one
    // already marked.
    void mark_stale();
    void refresh() const;

    Vec3 local_position_;
    Quat local_rotation_;
    Vec3 local_scale_ = Vec3::one();
    GameObject* object_ = nullptr;
    mutable bool stale_ = true;
    std::uint32_t version_ = 0;
    mutable Quat world_rotation_;
    mutable Vec3 world_scale_ = Vec3::one();
    mutable Mat4 world_;
};

class GameObject {
  public:
    GameObject(World& world, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    World& world() const { return *world_; }
    std::uint64_t instance_id() const { return instance_id_; }

    const std::string& name() const { return name_; }
    void set_name(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void set_tag(std::string t) { tag_ = std::move(t); }
    bool compare_tag(std::string_view t) const { return tag_ == t; }
    int layer() const { return layer_; }
    void set_layer(int l) { layer_ = l; }
    // Id given in scene data; references in scene data name it.
    const std::string& data_id() const { return data_id_; }
    void set_data_id(std::string id) { data_id_ = std::move(id); }

    bool active_self() const { return active_self_; }
    bool active_in_hierarchy() const { return active_hierarchy_; }
    void set_active(bool on);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    GameObject* parent() const { return parent_; }
    void set_parent(GameObject* parent, bool keep_world_pose = true);
    std::size_t child_count() const { return children_.size(); }
    GameObject* child(std::size_t index) const {
        return index < children_.size() ? children_[index] : nullptr;
    }
    const std::vector<GameObject*>& children() const { return children_; }
    // Direct child by name, or a path "a/b/c" through children.
    GameObject* find_child(std::string_view path) const;
    // Depth-first search of the whole subtree, inactive objects included.
    GameObject* find_descendant(std::string_view name) const;

    template <class T>
    T* get_component() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> get_components() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_) out.push_back(t);
        return out;
    }
    template <class T>
    T* get_component_in_children(bool include_inactive = false) const {
        if (include_inactive || active_hierarchy_)
            if (auto* t = get_component<T>()) return t;
        for (auto* ch : children_)
            if (auto* t = ch->get_component_in_children<T>(include_inactive)) return t;
        return nullptr;
    }
    template <class T>
    T* get_component_in_parent() const {
        for (const GameObject* o = this; o; o = o->parent_)
            if (auto* t = o->get_component<T>()) return t;
        return nullptr;
    }
    Component* get_component(std::string_view type_name) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Adds a component; its awake and on_enable run at once when the object is active.
    template <class T, class... A>
    T* add_component(A&&... args) {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        Component::note_overrides<T>(*c);
        T* raw = c.get();
        attach(std::move(c), true);
        return raw;
    }
    // Adds without running any lifecycle step; the scene loader wires fields first.
    Component* attach(std::unique_ptr<Component> c, bool run_lifecycle);

    // Delivers a text message to every component that declares the method (as a named call).
    bool send_message(std::string_view method, const std::string* argument = nullptr);

    bool destroyed() const { return destroyed_; }
    // Expires when the object is destroyed; see Weak. The slot is taken on first use.
    LifeRef life_ref() const {
        if (destroyed_) return {};
        if (!life_slot_) life_slot_ = Lifetimes::acquire();
        return Lifetimes::ref(life_slot_);
    }
    // Handle of the scene the object belongs to (0 is the keep-alive scene).
    int scene_handle() const { return scene_handle_; }

  private:
    friend class World;
    friend class Component;
    friend class Transform;

    void refresh_hierarchy(bool parent_active);
    void deliver_activation();  // awake/enable/disable to components after a change
    void set_scene_recursive(int handle);
    void expire_life() {
        Lifetimes::expire(life_slot_);
        life_slot_ = 0;
    }

    World* world_;
    std::uint64_t instance_id_;
    std::string name_;
    std::string tag_ = "Untagged";
    std::string data_id_;
    int layer_ = 0;
    bool active_self_ = true;
    bool active_hierarchy_ = true;
    bool destroyed_ = false;
    bool lifecycle_started_ = false;  // false while the scene loader is still wiring
    int scene_handle_ = -1;
    mutable std::uint32_t life_slot_ = 0;  // in the Lifetimes table; 0 while unwatched
    Transform transform_;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

// Switches an object on or off if there is one: scene references may be left empty.
inline void set_active(GameObject* o, bool on) {
    if (o) o->set_active(on);
}

}  // namespace engine
