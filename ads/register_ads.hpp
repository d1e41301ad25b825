#pragma once

namespace ads {
// Registers every component type of the mediation layer, the network adapters and the
// cross-promotion display (idempotent).
void register_ads_types();
}  // namespace ads
