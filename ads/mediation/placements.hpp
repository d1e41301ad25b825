#pragma once
// The two scene components through which screens reach the placements: the level-selection
// scene's (top banner, level-selection interstitial, and the ads-caller object when the
// loading chain has not made it yet) and the gameplay scenes' (top banner).

#include "platform/engine/type_registry.hpp"

namespace ads {

class Levelselectionprefab : public engine::Component {
  public:
    void start() override;
};

class Gameplayprefab : public engine::Component {
  public:
    void awake() override;
};

}  // namespace ads
