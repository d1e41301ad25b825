#pragma once
// Audience Network top banner, the first link of the top-banner chain.
// SKELETON: the public surface other components use; the adapter's author fills it in.

#include "platform/engine/type_registry.hpp"

namespace ads {

class FB_BannerEventHandler : public engine::Component {
public:
    inline static FB_BannerEventHandler* instance = nullptr;

    bool is_baner_on = false;

    void load_Banner() {}
    void on_failbanner() {}
    void ondestroy_Banner() {}
};

}  // namespace ads
