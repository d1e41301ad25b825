#pragma once
// What a level holds (its ground, buildings, enemies, objective...) lives in a template of its
// own and is built under the level's object the first time that object is switched on. The
// mission scene carries twenty levels and plays one, so loading it builds none of them; the
// chosen one is built when the mission manager switches it on, before its first frame. Names
// the template does not define (the HUD's message panel, the player's rig) resolve to the
// mission scene's objects of those ids.

#include "platform/engine/component.hpp"
#include "platform/engine/type_registry.hpp"

namespace game {

class LevelContent : public engine::Component {
  public:
    engine::PrefabRef prefab;

    static void describe(engine::Describer<LevelContent>& d);
    void awake() override;
    bool built() const { return built_; }

  private:
    bool built_ = false;
};

}  // namespace game
