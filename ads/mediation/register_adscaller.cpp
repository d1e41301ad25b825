/*
 * Enters the ads caller and both placement components in the engine's global type registry, each
 * under its class name as a string.
 */
#include "ads/mediation/register_adscaller.hpp"

#include "ads/mediation/adscaller.hpp"
#include "ads/mediation/network_table.hpp"
#include "ads/mediation/placements.hpp"

namespace ads {

void register_adscaller_types() {
    auto& r = engine::TypeRegistry::global();
    r.add<Adscaller>("Adscaller");
    r.add<Levelselectionprefab>("Levelselectionprefab");
    r.add<Gameplayprefab>("Gameplayprefab");
}

}  // namespace ads
