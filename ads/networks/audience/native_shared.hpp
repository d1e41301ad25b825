#pragma once
// What the native panel and the native banner share.

#include "platform/engine/game_object.hpp"
#include "platform/engine/weak.hpp"

namespace ads::native_shared {

// The background alpha of a shown native ad.
inline constexpr float kShownAlpha = 100.0f / 255.0f;

// The object behind a weak component reference, or null once the component is gone.
template <class T>
engine::GameObject* object_of(const engine::Weak<T>& ref) {
    T* c = ref.get();
    return c ? &c->game_object() : nullptr;
}

}  // namespace ads::native_shared
