/*
 * Connects a component to its object, world and registered type. Calls by name look the name up in
 * the type's tables, so they fail for an unregistered type. Sequences and delayed calls go to the
 * world's scheduler with this component as owner, and stopping or cancelling by name matches on
 * that owner. Those calls reach the world through object_, so the component must be attached
 * first.
 */
#include "platform/engine/component.hpp"

#include <typeinfo>

#include "platform/engine/game_object.hpp"
#include "platform/engine/type_registry.hpp"
#include "platform/engine/world.hpp"

namespace engine {

Component::~Component() {
    expire_life();
}

// A component being destroyed hands out an empty reference, so no new watcher can begin on it.
LifeRef Component::life_ref() const {
    if (destroying_) return {};
    if (!life_slot_) life_slot_ = Lifetimes::acquire();
    return Lifetimes::ref(life_slot_);
}

void Component::expire_life() {
    Lifetimes::expire(life_slot_);
    life_slot_ = 0;
}

Transform& Component::transform() const {
    return object_->transform();
}
World& Component::world() const {
    return object_->world();
}

std::string_view Component::type_name() const {
    if (type_) return type_->name;
    return typeid(*this).name();
}

void Component::set_enabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // Before the object's lifecycle has started, only the flag is stored. The same goes for
    // enabling a component on an inactive object.
    if (!object_ || !object_->lifecycle_started_ || destroying_) return;
    if (on && object_->active_in_hierarchy()) object_->world().activate_component(this);
    if (!on) object_->world().deactivate_component(this, false);
}

RoutineHandle Component::start_coroutine(Routine routine) {
    return world().scheduler().start(std::move(routine), this);
}

RoutineHandle Component::start_coroutine(std::string_view name) {
    if (!type_) return {};
    auto it = type_->routines.find(std::string(name));
    if (it == type_->routines.end()) return {};
    return world().scheduler().start(it->second(*this, nullptr), this, std::string(name));
}

RoutineHandle Component::start_coroutine(std::string_view name, const std::string& argument) {
    if (!type_) return {};
    auto it = type_->routines.find(std::string(name));
    if (it == type_->routines.end()) return {};
    return world().scheduler().start(it->second(*this, &argument), this, std::string(name));
}

void Component::stop_coroutine(RoutineHandle h) {
    world().scheduler().stop(h);
}
void Component::stop_coroutine(std::string_view name) {
    world().scheduler().stop_named(this, name);
}
void Component::stop_all_coroutines() {
    world().scheduler().stop_owned_by(this);
}

bool Component::invoke(std::string_view method, double delay) {
    if (!type_) return false;
    auto it = type_->methods.find(std::string(method));
    if (it == type_->methods.end()) return false;
    // The name is resolved now and the handler copied into the closure, so an unknown name fails
    // here and not when the delay ends.
    auto fn = it->second;
    world().scheduler().invoke(this, std::string(method), delay,
                               [this, fn] { fn(*this, nullptr); });
    return true;
}

void Component::cancel_invoke(std::string_view method) {
    world().scheduler().cancel_invoke(this, method);
}

bool Component::is_invoking(std::string_view method) const {
    return world().scheduler().is_invoking(this, method);
}

bool Component::call_method(std::string_view method, const std::string* argument) {
    if (!type_) return false;
    auto it = type_->methods.find(std::string(method));
    if (it == type_->methods.end()) return false;
    it->second(*this, argument);
    return true;
}

}  // namespace engine
