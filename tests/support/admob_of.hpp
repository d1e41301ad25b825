#pragma once
// The AdMob adapter that rides on an ads-caller object, for tests that drive AdMob directly.

#include "ads/networks/admob/admob_adapter.hpp"
#include "platform/engine/component.hpp"

inline ads::AdmobAdapter* admob_of(const engine::Component* caller) {
    return ads::AdmobAdapter::instance.in(caller->world());
}
