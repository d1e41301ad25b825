#pragma once
// What this network is called where it is not built: a build that leaves it out still loads
// the scene data that names its component types (see network_identity.hpp).
// Its component types are the ones register.cpp adds under these scene-data names.

#include "ads/networks/network_identity.hpp"

namespace ads::networks {
inline constexpr std::string_view applovin_scene_types[] = {
    "AdsApplovinEventHandler",
};
inline constexpr NetworkIdentity applovin{"applovin", "applovin", "applovin", applovin_scene_types};
}  // namespace ads::networks
