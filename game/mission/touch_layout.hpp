#pragma once
// On the on-screen controls' root: applies the player's touch settings once the controls
// exist: every control and picture grows or shrinks by "TouchSize" percent, about its own
// place, and fades to "TouchOpacity" percent of the look scene data gives it.

#include "platform/engine/component.hpp"
#include "platform/engine/type_registry.hpp"

namespace game {

class TouchLayout : public engine::Component {
  public:
    static void describe(engine::Describer<TouchLayout>&) {}
    void start() override;
};

}  // namespace game
