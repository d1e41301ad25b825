#include "ads/register_ads.hpp"

#include "ads/config/reader_xml_controller.hpp"
#include "ads/mediation/register_mediation.hpp"
#include "ads/networks/register_networks.hpp"
#include "ads/promo/register_promo.hpp"

namespace ads {

// Each subsystem of the ad layer registers its own types; this only gathers them.
void register_ads_types() {
    register_config_types();
    register_mediation_types();
    register_network_types();
    register_promo_types();
}

}  // namespace ads
