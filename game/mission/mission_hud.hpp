#pragma once
// The mission's own lines on the HUD: how many of the level's counted enemies are left
// ("Enemies left 3 / 5") and the objective in short, kept on screen once its panel is closed.

#include <string>

#include "platform/engine/component.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/type_registry.hpp"
#include "platform/engine/weak.hpp"

namespace game {

class MissionHud : public engine::Component {
  public:
    engine::GameObject* enemies_left = nullptr;  // its Text
    engine::GameObject* objective = nullptr;     // its Text; switched on once it has one

    static void describe(engine::Describer<MissionHud>& d);
    void update() override;

  private:
    // The active level's counted group, found once the level is on.
    engine::Weak<engine::GameObject> group_;
    engine::GameObject* level_ = nullptr;
    bool placeholder_ = false;  // the group ends with a placeholder that is not an enemy
    int total_ = 0;
    int shown_left_ = -1, shown_total_ = -1;
    bool objective_shown_ = false;
};

}  // namespace game
