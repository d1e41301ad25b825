#pragma once

namespace ads {
// Registers the mediation controller, the rewarded-video caller and the ad callers
// (idempotent).
void register_mediation_types();
}  // namespace ads
