#pragma once
// Scene-data names of the eases, for enumeration fields of components that start tweens:
//
//     d.field("easeType", &Bobber::ease_type, tween::ease_names());
//
// "linear", "easeInQuad", "easeOutQuad", "easeInOutQuad", "easeInCubic", "easeOutCubic",
// "easeInOutCubic", "easeInSine", "easeOutSine", "easeInOutSine", "easeInBack", "easeOutBack",
// "easeInOutBack", "easeInBounce", "easeOutBounce", "easeInOutBounce".
//
// The table itself lives next to the curves (ease.cpp), so a curve added there cannot go
// without a name; this header is what scene-facing code includes to reach it.

#include "platform/tween/ease.hpp"
