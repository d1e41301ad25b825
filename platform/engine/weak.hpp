#pragma once
// A reference to an object or component that reads as null once its target is destroyed.
// Long-lived objects (kept alive across scene loads), timed sequences and SDK callbacks hold
// scene objects through it, so a scene change can never leave them with a dangling pointer.
//
// Every watched target owns a slot in one table of generations; destroying the target bumps
// its slot's generation and frees the slot for the next one. A Weak keeps the pointer with the
// slot and the generation it saw, so reading it is one comparison, making one allocates
// nothing, and a pool block recycled for a new component cannot pass for the old one.

#include <cstdint>
#include <utility>
#include <vector>

namespace engine {

struct LifeRef {
    std::uint32_t slot = 0;  // 0: no target
    std::uint32_t generation = 0;
};

class Lifetimes {
  public:
    // A slot for a target that someone starts watching.
    static std::uint32_t acquire();
    // The target is gone: every reference to this slot reads as expired from now on.
    static void expire(std::uint32_t slot) noexcept;
    static LifeRef ref(std::uint32_t slot) { return {slot, (*generations_)[slot]}; }
    static bool alive(LifeRef r) { return r.slot != 0 && (*generations_)[r.slot] == r.generation; }

  private:
    // Never destroyed: references may be read while the statics go away at exit.
    inline static std::vector<std::uint32_t>* generations_ = nullptr;
    inline static std::vector<std::uint32_t>* free_ = nullptr;
};

template <class T>
class Weak {
  public:
    Weak() = default;
    Weak(T* target) { reset(target); }  // NOLINT: converting on purpose, like a pointer
    Weak& operator=(T* target) {
        reset(target);
        return *this;
    }

    T* get() const { return Lifetimes::alive(life_) ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const T* other) const { return get() == other; }

    void reset(T* target = nullptr) {
        ptr_ = target;
        life_ = target ? target->life_ref() : LifeRef{};
    }

  private:
    T* ptr_ = nullptr;
    LifeRef life_;
};

// A callback for later (an SDK's answer, the end of a tween) that reaches a component only
// while it exists: `body(component, args...)` runs when the component is still alive, and the
// call does nothing once it is gone, even if its object lives on.
//   tween.on_complete = engine::while_alive(this, [](Pulse& p) { p.grow(); });
template <class T, class F>
auto while_alive(T* component, F body) {
    return [self = Weak<T>(component), body = std::move(body)](auto&&... args) {
        if (T* s = self.get()) body(*s, std::forward<decltype(args)>(args)...);
    };
}

}  // namespace engine
