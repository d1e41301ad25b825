/*
 * Both steps turn on one run-wide flag: awake only reads it and start clears it, so the controller
 * is created while the flag still stands and later scene entries take the banner branch.
 */
#include "ads/config/mainplayprefab.hpp"

#include "ads/config/adscaller_link.hpp"
#include "ads/config/reader_xml_controller.hpp"
#include "platform/device/device.hpp"
#include "platform/device/log.hpp"
#include "platform/engine/world.hpp"

namespace ads {

void Mainplayprefab::awake() {
    if (!onetime.in(world())) return;
    if (!world().instantiate(config_reader_prefab))
        device::log("configuration controller template could not be created");
}

void Mainplayprefab::start() {
    world().set_time_scale(1);
    AdsCallerLink* caller = world().service<RunState>().caller;
    // Held by reference, so clearing it below changes the run state itself and not a local copy.
    bool& first_pass = onetime.in(world());
    if (first_pass) {
        first_pass = false;
        if (world().device().platform() == device::RuntimePlatform::Android && caller)
            caller->request_smartbanner();
    } else if (caller) {
        caller->show_smartbanner();
        caller->on_levelselection();
    }
}

void register_config_types() {
    auto& r = engine::TypeRegistry::global();
    r.add<ReaderXMLController>("ReaderXMLController");
    r.add<Mainplayprefab>("Mainplayprefab");
}

}  // namespace ads
