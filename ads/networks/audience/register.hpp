#pragma once

namespace ads {
// Registers the Audience Network adapters, the native panels among them, under their
// scene-data names (idempotent).
void register_audience_types();
}  // namespace ads
