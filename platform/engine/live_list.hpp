#pragma once
// Live components of one type: enabled on an active object, in the order they were enabled.
// A type asks for a list by naming the type it is listed under:
//
//     class MeshRenderer : public engine::Component {
//       public:
//         using ListedAs = MeshRenderer;
//     };
//
// The world adds a component just before its on_enable and takes it out just before its
// on_disable, so the questions asked every frame (the main camera, everything to draw, the
// lights) read a short list instead of scanning the scene. A subclass is listed under its
// base unless it names a list of its own. Read a list with World::live<T>().

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class Component;

inline constexpr std::uint8_t kNotListed = 0xFF;

namespace detail {
std::uint8_t next_live_slot();
}

// The list number of T, the same in every world; given out on first use.
template <class T>
std::uint8_t live_slot() {
    static const std::uint8_t slot = detail::next_live_slot();
    return slot;
}

template <class T>
concept Listed = requires {
    typename T::ListedAs;
};

// A read-only view of one world's list. Changing which components are live (enabling,
// disabling, destroying) while walking it invalidates the walk, as for any vector.
template <class T>
class LiveList {
  public:
    class iterator {
      public:
        explicit iterator(Component* const* p) : p_(p) {}
        T* operator*() const { return static_cast<T*>(*p_); }
        iterator& operator++() {
            ++p_;
            return *this;
        }
        bool operator==(const iterator&) const = default;

      private:
        Component* const* p_;
    };

    explicit LiveList(const std::vector<Component*>* list) : list_(list) {}
    iterator begin() const { return iterator(list_ ? list_->data() : nullptr); }
    iterator end() const { return iterator(list_ ? list_->data() + list_->size() : nullptr); }
    std::size_t size() const { return list_ ? list_->size() : 0; }
    bool empty() const { return size() == 0; }
    T* operator[](std::size_t i) const { return static_cast<T*>((*list_)[i]); }
    T* front() const { return empty() ? nullptr : (*this)[0]; }
    T* back() const { return empty() ? nullptr : (*this)[size() - 1]; }

  private:
    const std::vector<Component*>* list_;
};

}  // namespace engine
