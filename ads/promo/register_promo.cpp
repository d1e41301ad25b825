#include "ads/promo/register_promo.hpp"

#include "ads/promo/ad_icon_shower.hpp"
#include "ads/promo/house_ad_controller.hpp"
#include "platform/engine/type_registry.hpp"
#include "platform/ui/ui.hpp"

namespace ads {

void register_promo_types() {
    // The rotator template and the house-ad scene are built from the UI kit's types.
    ui::register_ui_types();
    auto& r = engine::TypeRegistry::global();
    r.add<AdIconShower>("AdIcon_Shower");
    r.add<HouseAdController>("FullScreen_IntersController");
}

}  // namespace ads
