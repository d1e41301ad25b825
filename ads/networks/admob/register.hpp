#pragma once

namespace ads {
// Registers AdMob's rows in the network table (idempotent).
void register_admob_types();
}  // namespace ads
