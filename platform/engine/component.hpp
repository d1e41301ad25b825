#pragma once
// Behaviour attached to a game object and driven by the world's frame loop.
//
// Lifecycle, in the order the engine calls it:
//   awake        once, when the component first exists on an active object (at once for
//                objects created from scene data or templates, also mid-frame)
//   on_enable    each time it becomes enabled on an active object
//   start        once, before its first update (the next frame for objects created mid-frame)
//   update       each frame, then late_update after every update and due timed sequence
//   on_disable   each time it stops being enabled or its object is deactivated
//   on_destroy   once, at the end of the frame in which it or its object was destroyed
// Trigger and collision contacts arrive from the physics step before the updates.

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/engine/live_list.hpp"
#include "platform/engine/math.hpp"
#include "platform/engine/pool.hpp"
#include "platform/engine/routine.hpp"
#include "platform/engine/weak.hpp"

namespace engine {

class GameObject;
class Transform;
class World;
struct ComponentType;

// What a physics contact tells the components of both objects involved.
struct Contact {
    GameObject* other = nullptr;  // the other object
    Component* other_collider = nullptr;
    Vec3 point;
    Vec3 normal;
    Vec3 relative_velocity;
};

class Component {
  public:
    // Marks which per-frame hooks a concrete type overrides, so the frame loop skips the rest.
    template <class T>
    static void note_overrides(Component& c) {
        c.wants_update_ = !std::is_same_v<decltype(&T::update), void (Component::*)()>;
        c.wants_late_ = !std::is_same_v<decltype(&T::late_update), void (Component::*)()>;
        if constexpr (Listed<T>) c.live_slot_ = live_slot<typename T::ListedAs>();
    }

    Component() = default;
    virtual ~Component();

    // Components come from the engine's pool (pool.hpp): consecutive components sit next to
    // each other in memory, so the frame loop's walk over thousands of them stays in cache.
    // Over-aligned types bypass the pool. Keep components across frames through engine::Weak:
    // a recycled block makes a stale pointer look like another live component.
    static void* operator new(std::size_t size) { return pool_allocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept { pool_free(p, size); }
    static void* operator new(std::size_t size, std::align_val_t al) {
        return ::operator new(size, al);
    }
    static void operator delete(void* p, std::size_t size, std::align_val_t al) noexcept {
        (void)size;
        ::operator delete(p, al);
    }
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject& game_object() const { return *object_; }
    Transform& transform() const;
    World& world() const;

    bool enabled() const { return enabled_; }
    void set_enabled(bool on);
    bool is_active_and_enabled() const { return live_; }
    bool started() const { return started_; }

    // Name under which the type is registered ("GameManager"), or the C++ name if unregistered.
    std::string_view type_name() const;
    const ComponentType* type() const { return type_; }

    virtual void awake() {}
    virtual void on_enable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void late_update() {}
    virtual void on_disable() {}
    virtual void on_destroy() {}
    virtual void on_trigger_enter(const Contact&) {}
    virtual void on_collision_enter(const Contact&) {}

    // Timed sequences owned by this component.
    RoutineHandle start_coroutine(Routine routine);
    // By the name declared with routine() in the component's describe(); false when unknown.
    RoutineHandle start_coroutine(std::string_view name);
    RoutineHandle start_coroutine(std::string_view name, const std::string& argument);
    void stop_coroutine(RoutineHandle h);
    void stop_coroutine(std::string_view name);
    void stop_all_coroutines();

    // Delayed call of a method declared with method() in describe(), after `delay` seconds of
    // scaled time. Deactivating the object does not cancel it; destroying the component does.
    bool invoke(std::string_view method, double delay);
    void cancel_invoke(std::string_view method = {});
    bool is_invoking(std::string_view method) const;

    // Calls a declared method by name with an optional text argument; false when not declared.
    bool call_method(std::string_view method, const std::string* argument = nullptr);

    // Expires when the component is destroyed; see Weak. The slot is taken on first use, so
    // components nobody watches never touch the table.
    LifeRef life_ref() const;

  private:
    friend class GameObject;
    friend class World;

    GameObject* object_ = nullptr;
    void expire_life();

    const ComponentType* type_ = nullptr;
    // A component waits in the world's start queue until start() and is in its update list only
    // after, never in both: one index serves both places, read by started_.
    std::uint32_t queue_slot_ = UINT32_MAX;
    std::uint32_t late_slot_ = UINT32_MAX;  // index in the world's late-update list
    mutable std::uint32_t life_slot_ = 0;   // in the Lifetimes table; 0 while unwatched
    // Kept small: the frame loop walks thousands of components, and every byte of the base
    // pushes the derived fields further from the vtable pointer (and a small component into
    // the pool's next size class).
    // Whether the concrete type overrides update / late_update; the frame loop calls only those.
    bool wants_update_ : 1 = true;
    bool wants_late_ : 1 = true;
    bool enabled_ : 1 = true;
    bool awoken_ : 1 = false;
    bool started_ : 1 = false;
    bool live_ : 1 = false;  // on_enable delivered and on_disable not yet
    bool destroying_ : 1 = false;
    std::uint8_t live_slot_ = kNotListed;  // the world's live list it joins while enabled
};
static_assert(sizeof(void*) != 8 || sizeof(Component) == 40,
              "the component base outgrew 40 bytes: the frame loop's components move up a pool "
              "size class");

}  // namespace engine
