/*
 * Gathers the seven per-network registrations behind one call; a new network needs both its
 * include and its call added here for its component types to be registered with the rest.
 */
#include "ads/networks/register_networks.hpp"

#include "ads/networks/adcolony/register.hpp"
#include "ads/networks/applovin/register.hpp"
#include "ads/networks/audience/register.hpp"
#include "ads/networks/chartboost/register.hpp"
#include "ads/networks/ironsource/register.hpp"
#include "ads/networks/startapp/register.hpp"
#include "ads/networks/vendor/register.hpp"

namespace ads {

void register_network_types() {
    register_audience_types();
    register_adcolony_types();
    register_applovin_types();
    register_chartboost_types();
    register_ironsource_types();
    register_startapp_types();
    register_vendor_types();
}

}  // namespace ads
