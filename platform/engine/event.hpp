#pragma once
// Multicast events with add, remove and clear. A subscriber added as (object, member function)
// can be removed by that same pair, so a component that subscribes in on_enable and
// unsubscribes in on_disable never piles up handlers.

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <type_traits>
#include <vector>

namespace engine {

template <class... Args>
class Event {
  public:
    using Handler = std::function<void(Args...)>;
    using Id = std::uint64_t;

    Id add(Handler fn) { return push(std::move(fn), nullptr, {}); }

    template <class T>
    Id add(T* obj, void (T::*method)(Args...)) {
        return push([obj, method](Args... a) { (obj->*method)(a...); }, obj, key_of(method));
    }

    // Removes the most recently added subscription with this identity, as a delegate list does.
    template <class T>
    bool remove(T* obj, void (T::*method)(Args...)) {
        auto k = key_of(method);
        for (auto it = slots_.rbegin(); it != slots_.rend(); ++it) {
            if (it->owner == obj && it->key == k) {
                slots_.erase(std::next(it).base());
                return true;
            }
        }
        return false;
    }

    bool remove(Id id) {
        for (auto it = slots_.begin(); it != slots_.end(); ++it) {
            if (it->id == id) {
                slots_.erase(it);
                return true;
            }
        }
        return false;
    }

    void clear() { slots_.clear(); }
    std::size_t size() const { return slots_.size(); }
    bool empty() const { return slots_.empty(); }

    // Handlers added or removed while raising take effect from the next raise.
    void raise(Args... args) const {
        auto snapshot = slots_;
        for (auto& s : snapshot) s.fn(args...);
    }
    void operator()(Args... args) const { raise(args...); }

  private:
    using Key = std::array<unsigned char, 2 * sizeof(void*)>;

    struct Slot {
        Handler fn;
        const void* owner;
        Key key;
        Id id;
    };

    template <class M>
    static Key key_of(M method) {
        static_assert(sizeof(M) <= sizeof(Key), "member pointer larger than expected");
        Key k{};
        std::memcpy(k.data(), &method, sizeof(M));
        return k;
    }

    Id push(Handler fn, const void* owner, Key key) {
        Id id = next_id_++;
        slots_.push_back({std::move(fn), owner, key, id});
        return id;
    }

    std::vector<Slot> slots_;
    Id next_id_ = 1;
};

}  // namespace engine
