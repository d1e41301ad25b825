#pragma once
// What this network is called where it is not built: a build that leaves it out still loads
// the scene data that names its component types (see network_identity.hpp).
// It has no component types of its own: its adapter is a part of the ads-caller object.

#include "ads/networks/network_identity.hpp"

namespace ads::networks {
inline constexpr NetworkIdentity admob{"admob", "admob", "admob", {}};
}  // namespace ads::networks
