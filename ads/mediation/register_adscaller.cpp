/*
 * Makes the ads caller and its two placement components known to the type registry, then gives
 * mediation the AdMob hooks for both ad kinds. Running it again adds no second AdMob row, since
 * NetworkTable::add() overwrites the hooks of a known token.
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
    // What mediation asks of AdMob, by order token.
    auto& table = NetworkTable::global();
    table.add(
        "admob", AdKind::Interstitial,
        adapter_hooks<Adscaller, &Adscaller::checkisinterstitial,
                      &Adscaller::show_AdmobInsterstitial, &Adscaller::RequestInterstitial>());
    table.add("admob", AdKind::Video,
              adapter_hooks<Adscaller, &Adscaller::checkisvideo, &Adscaller::show_AdmobVideo,
                            &Adscaller::RequestVideo>());
}

}  // namespace ads
