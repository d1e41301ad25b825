#include "ads/mediation/placements.hpp"

#include "ads/config/reader_xml_controller.hpp"
#include "ads/mediation/adscaller.hpp"
#include "platform/engine/world.hpp"

namespace ads {

void Levelselectionprefab::start() {
    world().set_time_scale(1);
    if (auto* caller = Adscaller::instance.in(world())) {
        caller->show_smartbanner();
        caller->on_levelselection();
        return;
    }
    // The loading chain has not made the ads-caller object yet (it may have stalled); the flag
    // keeps the chain, if it finishes later, from making a second one.
    auto* config = ReaderXMLController::instance.in(world());
    if (config && !config->ads_caller_made) {
        config->ads_caller_made = true;
        config->start_adscallerobj();
    }
}

void Gameplayprefab::awake() {
    if (auto* caller = Adscaller::instance.in(world())) caller->show_smartbanner();
}

}  // namespace ads
