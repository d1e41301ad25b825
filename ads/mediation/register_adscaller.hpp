#pragma once

namespace ads {
// Registers Adscaller and its placement prefabs (idempotent).
void register_adscaller_types();
}  // namespace ads
