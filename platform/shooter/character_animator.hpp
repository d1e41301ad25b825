#pragma once
// How a character's body moves: picks its model's clips from what its EnemyAI or Civilian is
// doing (standing, walking, running, crouched behind cover, aiming, firing, hit, dead) and
// cross-fades between them. It only reads the character's state; what the character decides
// stays with the AI.

#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/math.hpp"
#include "platform/engine/type_registry.hpp"
#include "platform/engine/weak.hpp"
#include "platform/render/skinned_model.hpp"

namespace shooter {

class EnemyAI;
class Civilian;

class CharacterAnimator final : public engine::Component {
  public:
    float walk_speed = 1.2f;  // metres per second the walk clip's feet cover at its own pace
    float run_speed = 3.0f;   // the same for the run clip
    float fade = 0.2f;        // seconds a change of clip blends over

    static void describe(engine::Describer<CharacterAnimator>& d);
    void start() override;
    void update() override;

  private:
    struct Clips {
        int idle = -1, walk = -1, run = -1, crouch = -1, aim = -1, fire = -1, hit = -1, reload = -1,
            death = -1;
    };
    void choose(float dt);

    engine::Weak<render::SkinnedModel> model_;
    EnemyAI* enemy_ = nullptr;  // on the same object: it lives exactly as long as this
    Civilian* civilian_ = nullptr;
    Clips clips_;
    std::vector<float> upper_body_;  // the joints a shot or a reload moves
    engine::Vec3 last_position_;
    float speed_ = 0;  // smoothed ground speed, metres per second
    double seen_shot_ = -1e9, seen_hit_ = -1e9;
    bool was_crouched_ = false;
    bool dead_ = false;
};

}  // namespace shooter
