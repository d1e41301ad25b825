#pragma once
// Slots for things the GL device owns (textures), named by handles that carry the slot's
// generation: once a slot is freed and reused, an old handle to it resolves to nothing instead
// of to the newcomer. GL-free, so the reuse rules are tested without a context.

#include <cstdint>
#include <optional>
#include <vector>

namespace render {

struct Handle {
    std::uint32_t index = 0;       // slot + 1; 0 is no handle
    std::uint32_t generation = 0;  // the slot's generation when the handle was made
    bool operator==(const Handle&) const = default;
    explicit operator bool() const { return index != 0; }
};

template <class T>
class HandlePool {
  public:
    Handle add(T value) {
        std::uint32_t slot;
        if (!free_.empty()) {
            slot = free_.back();
            free_.pop_back();
        } else {
            slot = static_cast<std::uint32_t>(slots_.size());
            slots_.push_back({});
        }
        Slot& s = slots_[slot];
        s.value = std::move(value);
        s.live = true;
        ++live_;
        return {slot + 1, s.generation};
    }

    // The value, or null for no handle, a freed one or one from before the slot's reuse.
    T* get(Handle h) {
        if (h.index == 0 || h.index > slots_.size()) return nullptr;
        Slot& s = slots_[h.index - 1];
        return s.live && s.generation == h.generation ? &s.value : nullptr;
    }
    const T* get(Handle h) const { return const_cast<HandlePool*>(this)->get(h); }

    // Frees the slot and hands its value back; nothing for a stale handle.
    std::optional<T> remove(Handle h) {
        T* v = get(h);
        if (!v) return std::nullopt;
        Slot& s = slots_[h.index - 1];
        std::optional<T> out(std::move(*v));
        s.live = false;
        ++s.generation;
        free_.push_back(h.index - 1);
        --live_;
        return out;
    }

    std::size_t size() const { return live_; }

    template <class F>
    void for_each(F&& f) {
        for (Slot& s : slots_)
            if (s.live) f(s.value);
    }

  private:
    struct Slot {
        T value{};
        std::uint32_t generation = 0;
        bool live = false;
    };
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
    std::size_t live_ = 0;
};

}  // namespace render
