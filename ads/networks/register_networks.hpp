#pragma once

#include <span>

#include "ads/networks/network_identity.hpp"

namespace ads {
// Registers the component types of every network adapter built in (idempotent), and marks the
// component types of the known networks left out as absent, so scene data naming them loads.
void register_network_types();

// The networks this ad layer holds, in registration order, and the known ones it leaves out.
std::span<const NetworkIdentity> networks_built();
std::span<const NetworkIdentity> networks_left_out();
}  // namespace ads
