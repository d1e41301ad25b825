#pragma once
// How the drawn weapon moves in the player's hands: it kicks back and up at each shot and
// settles, sways behind quick turns, bobs while the player walks, dips and plays its model's
// reload while reloading, and gives way to the scope picture while zoomed. It places the
// weapon's muzzle flash and shell port at its model's points, so every model flashes and
// ejects from the right place. Sits on the Weapon's object and moves the model child only:
// where shots go is the camera's business, not the model's. The player's arms hang under the
// model, so they kick, sway and dip with it, and play the weapon's clips beside it: a reload
// takes the magazine out by hand.

#include "platform/engine/component.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/math.hpp"
#include "platform/engine/type_registry.hpp"
#include "platform/engine/weak.hpp"
#include "platform/render/skinned_model.hpp"

namespace shooter {

class Weapon;
class FPSPlayer;

class WeaponAnimator final : public engine::Component {
  public:
    float kick = 0.04f;                   // metres back at a shot
    float kick_pitch = 5;                 // degrees up at a shot
    float recover = 14;                   // how fast the kick settles, per second
    float bob = 0.012f;                   // metres up and down while walking
    float sway = 0.0006f;                 // metres aside per degree per second of turning
    engine::GameObject* scope = nullptr;  // shown while zoomed, instead of the model

    static void describe(engine::Describer<WeaponAnimator>& d);
    void start() override;
    void update() override;
    void on_disable() override;  // holstered: no kick or sway carried to the next draw

  private:
    void place_points();

    Weapon* weapon_ = nullptr;  // on the same object
    engine::Weak<render::SkinnedModel> model_;
    engine::Weak<render::SkinnedModel> arms_;  // on a child of the model's object, or none
    engine::Weak<FPSPlayer> player_;
    engine::Vec3 rest_position_;
    engine::Quat rest_rotation_;
    engine::Vec3 last_forward_;
    std::uint64_t shots_seen_ = 0;
    float kick_ = 0, dip_ = 0, bob_phase_ = 0, bob_weight_ = 0;
    engine::Vec3 sway_;
    bool reloading_ = false;
    bool started_ = false;
};

}  // namespace shooter
