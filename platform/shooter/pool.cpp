// Pooled objects: spent shells and other short-lived props made once and reused.

#include <algorithm>
#include <string>

#include "platform/device/log.hpp"
#include "platform/engine/world.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/shooter/kit_world.hpp"
#include "platform/shooter/shooter.hpp"

namespace shooter {

// ---- ObjectPool ------------------------------------------------------------------------------

void ObjectPool::describe(engine::Describer<ObjectPool>& d) {
    d.field("prefabs", &ObjectPool::prefabs).field("prewarm", &ObjectPool::prewarm);
}

// The first pool to wake in a world takes the shared instance; a later one in the same world
// leaves it in place.
void ObjectPool::awake() {
    if (!instance.in(world())) instance = this;
}

void ObjectPool::on_destroy() {
    instance.withdraw(this);
}

// Grows the per-index tables to match the templates before anything indexes them, so a spawn that
// comes before start() works too. Callers go through here before touching free_. A refused index
// is logged once and then remembered in warned_.
bool ObjectPool::known(int pool_index) {
    if (free_.size() < prefabs.size()) free_.resize(prefabs.size());
    if (broken_.size() < prefabs.size()) broken_.resize(prefabs.size(), false);
    // The range test has to come first: the two lookups after it index with a cast that would turn
    // -1 into a huge number.
    const bool ok = pool_index >= 0 && pool_index < static_cast<int>(prefabs.size()) &&
                    !prefabs[static_cast<std::size_t>(pool_index)].empty() &&
                    !broken_[static_cast<std::size_t>(pool_index)];
    if (!ok && std::find(warned_.begin(), warned_.end(), pool_index) == warned_.end()) {
        warned_.push_back(pool_index);
        device::log("ObjectPool \"" + game_object().name() + "\": unknown pool index " +
                    std::to_string(pool_index));
    }
    return ok;
}

GameObject* ObjectPool::make(int pool_index) {
    const auto i = static_cast<std::size_t>(pool_index);
    // Made under the pool, so it lives and dies with the pool's scene.
    GameObject* o = world().instantiate(prefabs[i], &game_object());
    // Marking the template broken makes known() refuse this index from now on, so a failing
    // template is not tried again at each spawn.
    if (!o) {
        broken_[i] = true;
        device::log("ObjectPool \"" + game_object().name() + "\": cannot make pool index " +
                    std::to_string(pool_index) + " from template \"" + prefabs[i].name + "\"");
        warned_.push_back(pool_index);  // a single line per broken template
        return nullptr;
    }
    // The casing needs its index to hand itself back to the right list when its time is up.
    if (auto* shell = o->get_component<ShellEjection>()) shell->pool_index = pool_index;
    return o;
}

void ObjectPool::start() {
    for (int i = 0; i < static_cast<int>(prefabs.size()); ++i) {
        if (!known(i)) continue;
        // With 3 usable templates and a prewarm of 8 this makes 24 objects; zero or less makes
        // none, and spawn() then creates them on demand.
        for (int k = 0; k < prewarm; ++k) {
            GameObject* o = make(i);
            if (!o) break;
            o->set_active(false);
            free_[static_cast<std::size_t>(i)].emplace_back(o);
        }
    }
}

GameObject* ObjectPool::spawn(int pool_index, Vec3 position, engine::Quat rotation) {
    if (!known(pool_index)) return nullptr;
    auto& list = free_[static_cast<std::size_t>(pool_index)];
    GameObject* o = nullptr;
    // The list holds weak references, so an object may have been destroyed while it waited. Such
    // entries are dropped until a live one turns up, the latest returned first.
    while (!o && !list.empty()) {
        GameObject* c = list.back().get();
        list.pop_back();
        if (c && !c->destroyed()) o = c;
    }
    if (!o && !(o = make(pool_index))) return nullptr;
    // A reused object is still inactive here, so it is already in its new place when it wakes.
    o->transform().set_position(position);
    o->transform().set_rotation(rotation);
    // A reused casing must not fly off with the speed it had when it was put away.
    if (auto* body = o->get_component<physics::Rigidbody>()) body->velocity = Vec3::zero();
    o->set_active(true);
    return o;
}

void ObjectPool::recycle(GameObject* object, int pool_index) {
    if (!object || object->destroyed() || !known(pool_index)) return;
    auto& list = free_[static_cast<std::size_t>(pool_index)];
    object->set_active(false);
    // An object listed twice could be handed out by two spawns at once, so a repeated recycle
    // stops here.
    if (std::any_of(list.begin(), list.end(), [&](const auto& w) { return w.get() == object; }))
        return;
    if (object->parent() != &game_object()) object->set_parent(&game_object(), true);
    list.emplace_back(object);
}

// Being const, it cannot grow the tables: an index that has no list yet counts as 0. Entries whose
// object is gone are left out.
std::size_t ObjectPool::free_count(int pool_index) const {
    if (pool_index < 0 || pool_index >= static_cast<int>(free_.size())) return 0;
    const auto& list = free_[static_cast<std::size_t>(pool_index)];
    return static_cast<std::size_t>(std::count_if(
        list.begin(), list.end(), [](const auto& w) { return w.get() && !w.get()->destroyed(); }));
}

// ---- ShellEjection ---------------------------------------------------------------------------

void ShellEjection::describe(engine::Describer<ShellEjection>& d) {
    d.field("pool_index", &ShellEjection::pool_index).field("lifetime", &ShellEjection::lifetime);
}

// Runs again at each reuse, so a casing gets its full lifetime every time: enabled at 10 with a
// lifetime of 2, it is due at 12. A negative lifetime counts as 0.
void ShellEjection::on_enable() {
    until_ = world().time().time + std::max(0.0f, lifetime);
}

void ShellEjection::update() {
    // The small margin keeps a rounding error from holding the casing for one more frame.
    if (world().time().time + 1e-6 < until_) return;
    ObjectPool* pool = ObjectPool::instance;
    // The instance is shared between worlds, so a pool of another world must not take this object.
    if (pool && &pool->world() == &world()) pool->recycle(&game_object(), pool_index);
    // No pool, or not one of its indices: put it away all the same rather than let it lie
    // about for the rest of the scene.
    game_object().set_active(false);
}

}  // namespace shooter
