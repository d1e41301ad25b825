#pragma once
// The few calls the start-up object makes into the AdMob caller. The caller lives in the
// mediation layer, which builds on this one, so it registers itself here instead of this
// layer including it.

#include "ads/config/run_state.hpp"
#include "platform/engine/world.hpp"

namespace ads {

class AdsCallerLink {
  public:
    virtual ~AdsCallerLink() = default;
    virtual void request_smartbanner() = 0;
    virtual void show_smartbanner() = 0;
    virtual void on_levelselection() = 0;

    // The live AdMob caller of the current run, or null before the ads-caller object exists.
    static AdsCallerLink*& instance() {
        return engine::World::require_current().service<RunState>().caller;
    }
};

}  // namespace ads
