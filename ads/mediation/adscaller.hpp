#pragma once
// The ads caller: the game's one entry point for ads at fixed moments of play (placement
// hooks) and for the top banner, which it asks of the banner chain. It carries the parts that
// networks keep on its object (see CallerPart).
//
// The parts are members of the one live caller rather than class-wide: an SDK ad object must
// not outlive its world, and the caller goes with its world.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ads/config/adscaller_link.hpp"
#include "ads/config/config_values.hpp"
#include "ads/mediation/network_table.hpp"
#include "platform/engine/per_world.hpp"
#include "platform/engine/type_registry.hpp"
#include "platform/sdk/journal.hpp"

namespace ads {

class Adscaller : public engine::Component, public AdsCallerLink {
  public:
    inline static engine::LiveInstance<Adscaller> instance;

    int pause_step = 0;  // order list of the next pause placement: 0, 1 or 2

    static void describe(engine::Describer<Adscaller>& d);
    void awake() override;
    void start() override;
    void on_destroy() override;

    // Placement hooks: each does nothing off Android or with its placement's switch on.
    void on_levelselection() override;
    void on_pause();
    void on_level_end();
    void on_exit();

    // The top banner, through the banner chain.
    void show_smartbanner() override;
    void request_smartbanner() override;
    void hide_smartbanner();

    void startupadscaller();
    void request_firstadscaller();

  private:
    const AdConfigValues* config() const;
    bool ads_removed() const;
    bool on_android() const;
    bool placement_skipped(bool AdConfigValues::*placement_switch) const;
    void ask_interstitial(int order_list);
    void note_placement(sdk::StaticName hook, int order_list);  // -1: the switch said no

    std::vector<std::unique_ptr<CallerPart>> parts_;
};

// Registers Adscaller, Levelselectionprefab and Gameplayprefab (idempotent).
void register_adscaller_types();

}  // namespace ads
