#pragma once

namespace ads {
// Registers AdIconShower and HouseAdController, and the UI types their scene data
// uses (idempotent).
void register_promo_types();
}  // namespace ads
