#pragma once
// The few calls the start-up object makes into the AdMob caller. The caller lives in the
// mediation layer, which builds on this one, so it registers itself here instead of this
// layer including it.

namespace ads {

class AdsCallerLink {
  public:
    virtual ~AdsCallerLink() = default;
    virtual void request_smartbanner() = 0;
    virtual void show_smartbanner() = 0;
    virtual void on_levelselection() = 0;

    // The live AdMob caller, or null before the ads-caller object exists.
    static AdsCallerLink*& instance() {
        static AdsCallerLink* live = nullptr;
        return live;
    }
};

}  // namespace ads
