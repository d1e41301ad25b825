/*
 * Keeps the object tree consistent: cached world poses, active flags, scene handles and component
 * activation all follow parent links. A changed local pose marks the subtree stale, and the next
 * read rebuilds the chain from the topmost stale ancestor down. A change of active flag or parent
 * runs refresh_hierarchy, which recomputes the flags downwards and has the world activate or
 * deactivate components where a flag changed. Those handlers may change the tree while it is being
 * walked, which shapes the loops here. A separate static table maps layer numbers to names.
 */
#include "platform/engine/game_object.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "platform/engine/layers.hpp"
#include "platform/engine/type_registry.hpp"
#include "platform/engine/world.hpp"

namespace engine {

// ---- Transform ------------------------------------------------------------------------------

void Transform::mark_stale() {
    // A stale transform has changed version since its pose was last read, so nothing derived
    // from that pose can still be current: no new version is needed.
    if (stale_) return;
    // Only a pose read clears the flag, so ten moves with no read in between raise the version
    // once and walk the subtree once.
    stale_ = true;
    ++version_;
    for (GameObject* c : object_->children()) c->transform_.mark_stale();
}

// Rebuilds the parent first, so a fresh transform never sits under a stale one; mark_stale relies
// on that when it stops early. Siblings stay stale until they are read themselves. The version is
// left alone, since it already rose when the pose was marked.
void Transform::refresh() const {
    const Mat4 local = Mat4::trs(local_position_, local_rotation_, local_scale_);
    if (const GameObject* parent = object_->parent()) {
        const Transform& p = parent->transform_;
        if (p.stale_) p.refresh();
        world_ = p.world_ * local;
        world_rotation_ = p.world_rotation_ * local_rotation_;
        world_scale_ = scale(p.world_scale_, local_scale_);
    } else {
        world_ = local;
        world_rotation_ = local_rotation_;
        world_scale_ = local_scale_;
    }
    stale_ = false;
}

// Undoes the chain from the root down, each level reversing move, rotation and scale in that
// order. Under an unrotated root at x = 10 with scale 2, world x = 14 gives (14 - 10) / 2 = 2. An
// axis with scale 0 has no inverse and yields 0.
Vec3 Transform::inverse_transform_point(Vec3 w) const {
    GameObject* parent = object_->parent();
    Vec3 q = parent ? parent->transform().inverse_transform_point(w) : w;
    Vec3 r = local_rotation_.inverse() * (q - local_position_);
    auto safe_div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    return {safe_div(r.x, local_scale_.x), safe_div(r.y, local_scale_.y),
            safe_div(r.z, local_scale_.z)};
}

void Transform::set_position(Vec3 w) {
    GameObject* parent = object_->parent();
    set_local_position(parent ? parent->transform().inverse_transform_point(w) : w);
}

void Transform::set_rotation(Quat r) {
    GameObject* parent = object_->parent();
    // World rotation is parent * local, so the parent's inverse has to be multiplied on the left.
    set_local_rotation(parent ? parent->transform().rotation().inverse() * r : r);
}

// ---- GameObject -----------------------------------------------------------------------------

GameObject::GameObject(World& world, std::string name)
    : world_(&world), instance_id_(0), name_(std::move(name)) {
    // mark_stale and refresh both dereference object_, so it must be set before any local value
    // changes or a pose is read.
    transform_.object_ = this;
}

GameObject::~GameObject() {
    expire_life();
}

void GameObject::set_active(bool on) {
    if (active_self_ == on) return;
    active_self_ = on;
    refresh_hierarchy(parent_ ? parent_->active_hierarchy_ : true);
}

// Recomputes the active-in-hierarchy flag of this subtree and tells the components of every
// object whose flag changed.
void GameObject::refresh_hierarchy(bool parent_active) {
    if (destroyed_) return;
    bool now = parent_active && active_self_;
    bool was = active_hierarchy_;
    // Stored before the handlers run, so they see the new state. During scene loading the flag is
    // still updated, but nothing is delivered.
    active_hierarchy_ = now;
    if (now != was && lifecycle_started_) deliver_activation();
    // A handler may have re-parented or destroyed children: walk a copy. Pooled objects are
    // switched on and off all through a fight, so a short list is copied to the stack.
    constexpr std::size_t kOnStack = 16;
    if (children_.size() <= kOnStack) {
        std::array<GameObject*, kOnStack> kids;
        const std::size_t n = children_.size();
        std::copy(children_.begin(), children_.end(), kids.begin());
        // The flag is read afresh for each child because a child's handler may have switched this
        // object. Children moved away meanwhile fail the parent test; set_parent has already
        // refreshed them.
        for (std::size_t i = 0; i < n; ++i)
            if (kids[i]->parent_ == this) kids[i]->refresh_hierarchy(active_hierarchy_);
        return;
    }
    auto kids = children_;
    for (auto* c : kids)
        if (c->parent_ == this) c->refresh_hierarchy(active_hierarchy_);
}

void GameObject::deliver_activation() {
    // Index loop: an awake may add components to this object.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        // The component lives on the heap, so this pointer survives components_ growing during the
        // call.
        Component* c = components_[i].get();
        if (c->destroying_) continue;
        if (active_hierarchy_)
            world_->activate_component(c);
        else
            world_->deactivate_component(c, true);
    }
}

void GameObject::set_parent(GameObject* parent, bool keep_world_pose) {
    if (parent == parent_ || parent == this) return;
    for (GameObject* p = parent; p; p = p->parent_)
        if (p == this) return;  // would make a cycle
    // Read the world pose before parent_ changes; afterwards it would be rebuilt against the new
    // parent.
    Vec3 pos = transform_.position();
    Quat rot = transform_.rotation();
    Vec3 sc = transform_.lossy_scale();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    parent_ = parent;
    transform_.mark_stale();
    if (parent_) {
        parent_->children_.push_back(this);
        // The whole subtree joins the new parent's scene. Detaching to no parent keeps the current
        // handle.
        if (parent_->scene_handle_ != scene_handle_) set_scene_recursive(parent_->scene_handle_);
    }
    if (keep_world_pose) {
        transform_.set_position(pos);
        transform_.set_rotation(rot);
        Vec3 ps = parent_ ? parent_->transform_.lossy_scale() : Vec3::one();
        // World scale 6 under a parent scale of 2 becomes local 3. Where the parent's scale is 0,
        // the world scale itself is stored.
        auto safe_div = [](float a, float b) { return b != 0 ? a / b : a; };
        transform_.set_local_scale(
            {safe_div(sc.x, ps.x), safe_div(sc.y, ps.y), safe_div(sc.z, ps.z)});
    }
    refresh_hierarchy(parent_ ? parent_->active_hierarchy_ : true);
}

void GameObject::set_scene_recursive(int handle) {
    scene_handle_ = handle;
    for (auto* c : children_) c->set_scene_recursive(handle);
}

// For "a/b" the first pass takes "a" and leaves "b" for the next. Each step commits to the first
// live child of that name, without backtracking to a later sibling with the same name. An empty
// path gives null.
GameObject* GameObject::find_child(std::string_view path) const {
    const GameObject* cur = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (auto* c : cur->children_)
            if (!c->destroyed_ && c->name_ == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return cur == this ? nullptr : const_cast<GameObject*>(cur);
}

GameObject* GameObject::find_descendant(std::string_view name) const {
    for (auto* c : children_) {
        if (c->destroyed_) continue;
        if (c->name_ == name) return c;
        if (auto* d = c->find_descendant(name)) return d;
    }
    return nullptr;
}

Component* GameObject::get_component(std::string_view type_name) const {
    for (auto& c : components_)
        if (!c->destroying_ && c->type_name() == type_name) return c.get();
    return nullptr;
}

// Links and stores the component before activating it, so its handlers can already reach their
// object and find it in the list. If activation is skipped here, it can still come through
// refresh_hierarchy when the object's flag next turns on.
Component* GameObject::attach(std::unique_ptr<Component> c, bool run_lifecycle) {
    Component* raw = c.get();
    raw->object_ = this;
    raw->type_ = TypeRegistry::global().find(typeid(*raw));
    components_.push_back(std::move(c));
    if (run_lifecycle && lifecycle_started_ && active_hierarchy_) world_->activate_component(raw);
    return raw;
}

bool GameObject::send_message(std::string_view method, const std::string* argument) {
    bool any = false;
    // Goes on after a hit so that every live component gets the message; the index loop tolerates
    // methods that add components.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (!c->destroying_ && c->call_method(method, argument)) any = true;
    }
    return any;
}

// ---- layer names ----------------------------------------------------------------------------

namespace {
std::string (&layer_names())[kLayerCount] {
    static std::string names[kLayerCount];
    return names;
}
}  // namespace

void name_layer(int layer, std::string_view name) {
    if (layer >= 0 && layer < kLayerCount) layer_names()[layer] = std::string(name);
}

int layer_named(std::string_view name) {
    // Unnamed layers hold empty strings, so an empty name would otherwise match the first of them.
    if (name.empty()) return -1;
    for (int i = 0; i < kLayerCount; ++i)
        if (layer_names()[i] == name) return i;
    return -1;
}

}  // namespace engine
