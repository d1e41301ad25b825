#include "ads/networks/audience/native_ads.hpp"
#include "ads/networks/audience/native_banner.hpp"

namespace ads {

void register_native_types() {
    // Both templates carry the network's ad-choices element.
    sdk::audience::register_audience_types();
    auto& registry = engine::TypeRegistry::global();
    // Registering again would replace the declaration that live components point at.
    if (!registry.find("AdsFBNativeADs")) registry.add<AdsFBNativeADs>("AdsFBNativeADs");
    if (!registry.find("AdsFBNativeBanner")) registry.add<AdsFBNativeBanner>("AdsFBNativeBanner");
}

}  // namespace ads
