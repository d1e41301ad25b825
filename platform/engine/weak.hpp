#pragma once
// A reference to an object or component that reads as null once its target is destroyed.
// Long-lived objects (kept alive across scene loads) hold scene objects through it, so a
// scene change can never leave them with a dangling pointer.

#include <memory>

namespace engine {

template <class T>
class Weak {
  public:
    Weak() = default;
    Weak(T* target) { reset(target); }  // NOLINT: converting on purpose, like a pointer
    Weak& operator=(T* target) {
        reset(target);
        return *this;
    }

    T* get() const { return life_.expired() ? nullptr : ptr_; }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const T* other) const { return get() == other; }

    void reset(T* target = nullptr) {
        ptr_ = target;
        life_ = target ? target->lifetime_token() : std::weak_ptr<int>();
    }

  private:
    T* ptr_ = nullptr;
    std::weak_ptr<int> life_;
};

}  // namespace engine
