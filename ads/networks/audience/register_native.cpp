#include "ads/networks/audience/register_native.hpp"

#include "ads/networks/audience/native_ads.hpp"
#include "ads/networks/audience/native_banner.hpp"

namespace ads {

void register_native_types() {
    // Both templates carry the network's ad-choices element.
    sdk::audience::register_audience_types();
    auto& registry = engine::TypeRegistry::global();
    registry.add<AudienceNativeAds>("AdsFBNativeADs");
    registry.add<AudienceNativeBanner>("AdsFBNativeBanner");
}

}  // namespace ads
