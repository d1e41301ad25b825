#pragma once
// The small components of a level's content that decide when the mission is won and report it
// to the mission manager, plus two helpers that level content binds to its own events.

#include <string>

#include "platform/engine/component.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/per_world.hpp"
#include "platform/engine/routine.hpp"
#include "platform/engine/type_registry.hpp"
#include "platform/physics/colliders.hpp"
#include "platform/physics/rigidbody.hpp"

namespace game {

// On an enemy group: completes the level once the group has no children left.
class EnemyCounterScripts : public engine::Component {
  public:
    int alive_enemies = 1;
    bool iscomp = false;

    static void describe(engine::Describer<EnemyCounterScripts>& d);
    void start() override;
    void update() override;
};

// On a group whose last child is the placeholder "EmptyEnemy": once the enemies before it have
// gone, the placeholder is first and the manager's completion delay starts.
class LevelComplete : public engine::Component {
  public:
    static constexpr const char* kPlaceholder = "EmptyEnemy";
    bool isfaild = false;

    static void describe(engine::Describer<LevelComplete>& d);
    void update() override;
};

// The extraction point of a level whose rule is to fight through to it: the level is won once
// the player stands inside this object's box collider while `group` holds at most `most_left`
// enemies. From then on the point is the mission's objective (the HUD points at it); before,
// walking in shows `msgpanel` saying how many guards are still too many.
class ExtractionZone : public engine::Component {
  public:
    engine::GameObject* group = nullptr;
    engine::GameObject* msgpanel = nullptr;
    int most_left = 3;
    bool iscomp = false;

    static void describe(engine::Describer<ExtractionZone>& d);
    void update() override;
    void on_disable() override;

  private:
    bool was_inside_ = false;
    bool warned_ = false;
    double message_until_ = 0;
    std::string message_;
};

// The scripted actor: travels to destination, and once released by release() falls with its fire
// effect on and completes the level.
class CivilController : public engine::Component {
  public:
    static constexpr double kArrivalDelay = 2.0;  // scaled seconds from arrival to show_mines()
    static constexpr double kMessageTime = 5.0;   // scaled seconds msgpanel stays on
    static constexpr double kReleaseDelay = 3.0;  // scaled seconds from release() to completion

    // The first actor that ran.
    inline static engine::LiveInstance<CivilController> inst;

    bool travelling = false;
    float speed = 0;
    int arrival_distance = 0;
    engine::GameObject* destination = nullptr;
    physics::Rigidbody* helicopter_body = nullptr;
    engine::GameObject* mines = nullptr;
    engine::GameObject* fire_effect = nullptr;
    engine::GameObject* msgpanel = nullptr;

    static void describe(engine::Describer<CivilController>& d);
    void start() override;
    void update() override;
    void on_destroy() override;

    void start_travelling();
    void show_mines();
    void release();
    engine::Routine show_message();
    engine::Routine complete_after_release();
};

// A hideable object with a class-wide handle, for level content to switch off.
class HideableBody : public engine::Component {
  public:
    inline static engine::LiveInstance<HideableBody> instance;
    bool remove = false;

    static void describe(engine::Describer<HideableBody>& d);
    void start() override;
    void on_destroy() override;
    void terror();
};

// Switches on an edge-climb trigger volume (disabled in the scene) when anything enters this
// object's trigger.
class EdgeClimbTriggerActivate : public engine::Component {
  public:
    physics::BoxCollider* activation_trigger = nullptr;

    static void describe(engine::Describer<EdgeClimbTriggerActivate>& d);
    void on_trigger_enter(const engine::Contact& contact) override;
};

}  // namespace game
