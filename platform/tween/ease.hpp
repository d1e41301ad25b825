#pragma once
// Easing curves: progress 0..1 in, eased progress out. Every curve maps 0 to 0 and 1 to 1
// exactly; the Back curves overshoot in between.

#include <optional>
#include <string_view>

#include "platform/engine/type_registry.hpp"

namespace tween {

enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
};

// t outside 0..1 is clamped first.
float ease(Ease e, float t);

// Scene-data names ("linear", "easeInOutBack", "easeOutBounce", ...), for enumeration fields:
//     d.field("ease", &Door::ease, tween::ease_names());
const engine::EnumNames& ease_names();
std::optional<Ease> ease_from_name(std::string_view name);

}  // namespace tween
