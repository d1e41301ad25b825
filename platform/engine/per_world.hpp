#pragma once
// Class-wide names for state that belongs to one run of the game. Each world is one run, so
// the state itself lives in the world's services and a new world starts from scratch; these
// accessors only find it. Without a world argument they read World::current(): the world
// running a frame (or building, loading, waking a component) on this thread, else the newest
// live one. Code that holds a component should prefer its own world (`in(world())`).

#include <cstddef>

#include "platform/engine/world.hpp"

namespace engine {

// Where a class's live component is kept: one slot per class and world.
template <class T>
struct LiveSlot {
    explicit LiveSlot(World&) {}
    T* live = nullptr;
};

// A class-wide `instance`: reads like a pointer to the live component of the current world.
// Assigning a component publishes it in that component's own world.
template <class T>
class LiveInstance {
  public:
    T* in(World& world) const { return world.service<LiveSlot<T>>().live; }
    T* get() const {
        World* w = World::current();
        return w ? in(*w) : nullptr;
    }
    operator T*() const { return get(); }
    T* operator->() const { return get(); }

    LiveInstance& operator=(T* component) {
        if (component)
            component->world().template service<LiveSlot<T>>().live = component;
        else if (World* w = World::current())
            w->service<LiveSlot<T>>().live = nullptr;
        return *this;
    }
    LiveInstance& operator=(std::nullptr_t) { return *this = static_cast<T*>(nullptr); }
    // Clears the slot of the component's own world if the component is what it holds.
    void withdraw(T* component) {
        auto& slot = component->world().template service<LiveSlot<T>>();
        if (slot.live == component) slot.live = nullptr;
    }
};

// A class-wide value that is really one field of a world's run-state service `State`.
template <class State, class V, V State::*Member>
class WorldValue {
  public:
    V& in(World& world) const { return world.service<State>().*Member; }
    V& get() const { return in(World::require_current()); }
    operator V&() const { return get(); }
    WorldValue& operator=(const V& value) {
        get() = value;
        return *this;
    }
};

}  // namespace engine
