#pragma once
// Doors, gates and levers: what the player's "Use" acts on besides a button.
//
//   Door    a panel that swings about its object's vertical axis (away from whoever opens it)
//           or, given a slide distance, slides along its local x (a gate). Its colliders move
//           with it, so a closed door stops the player and the characters. A door anyone may
//           use is walked through by the navigation grid's paths, and an enemy whose way leads
//           through it opens it; a gate (not usable by hand) is a wall on the grid until it is
//           opened by whatever the level binds to it (a lever).
//   Lever   pulling it flips its handle and opens or closes its gate.

#include "platform/engine/component.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/math.hpp"
#include "platform/engine/type_registry.hpp"
#include "platform/engine/weak.hpp"

namespace physics {
class Collider;
}

namespace shooter {

using engine::GameObject;
using engine::Vec3;

// Something "Use" acts on: the rig looks for one on what it faces before looking for a button.
class Usable : public engine::Component {
  public:
    // Used by `user` (the rig or a character); false when it will not respond to that.
    virtual bool use(GameObject* user) = 0;
    // What using it does, for the HUD's prompt ("Open door"); null when the player cannot.
    virtual const char* use_verb() const { return "Use"; }
};

class Door final : public Usable {
  public:
    float open_angle = 95;    // degrees it swings
    float slide = 0;          // metres along its local x instead of swinging (a gate)
    float swing_time = 0.6f;  // seconds from shut to open
    bool usable = true;       // opened and closed by hand ("Use", a character); false: a gate
    bool start_open = false;

    static void describe(engine::Describer<Door>& d);
    void awake() override;
    void on_enable() override;
    void on_disable() override;
    void update() override;

    bool use(GameObject* user) override;
    const char* use_verb() const override {
        return !usable ? nullptr : open_ ? "Close door" : "Open door";
    }
    // Open away from that point (swinging doors), or shut; toggle does the other one.
    void open_from(Vec3 from);
    void open();
    void close();
    void toggle();
    // Shut and not moving.
    bool closed() const { return !open_ && amount_ <= 0; }
    bool is_open() const { return open_; }
    // Not (yet) fully open: for a gate, a wall on the navigation grid.
    bool blocks_way() const { return !(open_ && amount_ >= 1); }
    // The middle of its panel, in the world.
    Vec3 centre() const;

  private:
    void set_pose();
    void changed();

    bool open_ = false;
    float amount_ = 0;  // 0 shut .. 1 fully open
    float side_ = 1;    // which way it swings
    engine::Quat shut_rotation_;
    Vec3 shut_position_;
    bool posed_ = false;
    mutable engine::Weak<physics::Collider> panel_;
};

class Lever final : public Usable {
  public:
    Door* gate = nullptr;
    GameObject* handle = nullptr;  // tipped over when pulled
    float throw_angle = 70;        // degrees the handle tips

    static void describe(engine::Describer<Lever>& d);
    bool use(GameObject* user) override;
    const char* use_verb() const override { return "Pull lever"; }
    void pull();
    bool pulled() const { return pulled_; }

  private:
    bool pulled_ = false;
};

}  // namespace shooter
