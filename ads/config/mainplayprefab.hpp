#pragma once
// The start-up object of the first scene. On the run's first pass it creates the object that
// carries the configuration controller; when the first scene is entered again it shows the
// top banner and runs the level-selection placement.

#include "ads/config/run_state.hpp"
#include "platform/engine/per_world.hpp"
#include "platform/engine/type_registry.hpp"

namespace ads {

class Mainplayprefab : public engine::Component {
  public:
    // True when the run starts; false once the start-up object has first run.
    inline static engine::WorldValue<RunState, bool, &RunState::onetime> onetime;

    engine::PrefabRef config_reader_prefab;

    static void describe(engine::Describer<Mainplayprefab>& d) {
        d.field("xml_Readerobj", &Mainplayprefab::config_reader_prefab);
    }

    void awake() override;
    void start() override;
};

}  // namespace ads
