#pragma once

namespace ads {
// Registers the component types of every network adapter (idempotent).
void register_network_types();
}  // namespace ads
