#pragma once

namespace ads {
// Registers this network's component types under their scene-data names (idempotent).
void register_unityads_types();
}  // namespace ads
