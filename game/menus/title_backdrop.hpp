#pragma once
// The level the title screen orbits comes in after the title's first frame. Drawing a level
// the first time costs the renderer many times a later frame (its shaders and textures meet
// the device then), and the player should see the title and its buttons at once: the backdrop
// waits, switched off in the scene, and is switched on once `after_frames` frames have run.

#include "platform/engine/component.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/type_registry.hpp"

namespace game {

class TitleBackdrop : public engine::Component {
  public:
    engine::GameObject* backdrop = nullptr;
    int after_frames = 1;

    static void describe(engine::Describer<TitleBackdrop>& d);
    void update() override;

  private:
    int frames_ = 0;
};

}  // namespace game
