#include "ads/mediation/adscaller.hpp"
#include "ads/mediation/placements.hpp"

namespace ads {

void register_adscaller_types() {
    auto& r = engine::TypeRegistry::global();
    if (!r.find("Adscaller")) r.add<Adscaller>("Adscaller");
    if (!r.find("Levelselectionprefab")) r.add<Levelselectionprefab>("Levelselectionprefab");
    if (!r.find("Gameplayprefab")) r.add<Gameplayprefab>("Gameplayprefab");
}

}  // namespace ads
