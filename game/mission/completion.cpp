/*
 * Watches for the conditions that win a level and reports them to the scene's GameManager. The
 * enemy counter, placeholder trigger and extraction point poll their state in update() and set a
 * flag before reporting, so each reports once. The scripted actor instead moves through stages:
 * travel, arrival, a separate release, then a delayed completion that destroys it. Two small
 * helpers hide an object or enable a trigger when level content calls for it.
 */
#include "game/mission/completion.hpp"

#include <algorithm>
#include <string>

#include "game/mission/game_manager.hpp"
#include "platform/device/log.hpp"
#include "platform/engine/world.hpp"
#include "platform/shooter/kit_world.hpp"
#include "platform/shooter/shooter.hpp"
#include "platform/ui/text.hpp"

namespace game {

namespace {

// The manager of this scene, or null with a line saying who could not report.
GameManager* manager_for(const engine::Component& reporter) {
    // The polling callers set their done flag before asking, so a missing manager costs one log
    // line and the report is not retried.
    if (GameManager::instance) return GameManager::instance;
    device::log(std::string(reporter.type_name()) + " on \"" + reporter.game_object().name() +
                "\": no GameManager to report the completion to");
    return nullptr;
}

}  // namespace

// ---- enemy counter ---------------------------------------------------------------------------

void EnemyCounterScripts::describe(engine::Describer<EnemyCounterScripts>& d) {
    d.field("AliveEnemies", &EnemyCounterScripts::alive_enemies)
        .field("iscomp", &EnemyCounterScripts::iscomp);
}

void EnemyCounterScripts::start() {
    // Discards any value the field was given before the first run, so the counter always starts
    // armed.
    iscomp = false;
}

void EnemyCounterScripts::update() {
    // Counts direct children whatever they are, so any extra child keeps the level open, and a
    // group that starts empty completes on the first update.
    alive_enemies = static_cast<int>(game_object().child_count());
    if (alive_enemies != 0 || iscomp) return;
    iscomp = true;
    if (auto* gm = manager_for(*this)) gm->levelcomplete();
}

// ---- completion trigger ----------------------------------------------------------------------

void LevelComplete::describe(engine::Describer<LevelComplete>& d) {
    // Despite its name, isfaild means the completion was already reported; setting it to true
    // beforehand switches the trigger off.
    d.field("isfaild", &LevelComplete::isfaild);
}

void LevelComplete::update() {
    if (isfaild) return;
    const engine::GameObject* first = game_object().child(0);
    // An empty group has no first child and does not complete; only the placeholder in first place
    // does. It must therefore sit behind the enemies, or the level completes at once.
    if (!first || first->name() != kPlaceholder) return;
    isfaild = true;
    // Starts the manager's routine by name on the manager itself, so the delay does not depend on
    // this object living on.
    if (auto* gm = manager_for(*this)) gm->start_coroutine("levelcomp");
}

// ---- extraction point ------------------------------------------------------------------------

void ExtractionZone::describe(engine::Describer<ExtractionZone>& d) {
    d.field("group", &ExtractionZone::group)
        .field("msgpanel", &ExtractionZone::msgpanel)
        .field("most_left", &ExtractionZone::most_left)
        .field("iscomp", &ExtractionZone::iscomp);
}

void ExtractionZone::on_disable() {
    // Without this the objective would stay set after the point is switched off. The service is
    // optional here, unlike in update().
    if (auto* kit = world().find_service<shooter::KitWorld>()) kit->clear_objective();
}

// Each pass works out whether the point is open, then whether the player is inside, then handles
// the message, and only then the win.
void ExtractionZone::update() {
    if (iscomp) return;
    if (!warned_ && (!group || !game_object().get_component<physics::BoxCollider>())) {
        warned_ = true;
        device::log("ExtractionZone \"" + game_object().name() + "\": " +
                    (group ? "no box collider: the point can never be reached"
                           : "no group: the point is open from the start"));
    }
    auto& kit = world().service<shooter::KitWorld>();
    // A missing group counts as 0 enemies, which opens the point for any most_left of 0 or more.
    const int left = group ? static_cast<int>(group->child_count()) : 0;
    const bool open = left <= most_left;
    // Set again on every pass while open, so the objective follows the object if it moves and goes
    // away if the group grows past the limit.
    if (open)
        kit.set_objective(transform().position());
    else
        kit.clear_objective();
    const auto* zone = game_object().get_component<physics::BoxCollider>();
    const shooter::FPSPlayer* player = kit.player();
    bool inside = false;
    if (zone && player) {
        const physics::Aabb b = zone->bounds();
        const engine::Vec3 p = player->transform().position();
        // Tests the player's position against the collider's axis-aligned bounds, with half a unit
        // of slack below: a box whose floor is at y = 2 still accepts a player at 1.5.
        inside = p.x >= b.min.x && p.x <= b.max.x && p.z >= b.min.z && p.z <= b.max.z &&
                 p.y >= b.min.y - 0.5f && p.y <= b.max.y;
    }
    const double now = world().time().time;
    // Fires only on the step from outside to inside, so standing in the zone does not renew the
    // message. With most_left at 3, five enemies read "2 more guards" and four read "1 more
    // guard".
    if (inside && !open && !was_inside_ && msgpanel) {
        message_ = "Extraction waits: " + std::to_string(left - most_left) +
                   (left - most_left == 1 ? " more guard" : " more guards") + " to take down";
        if (auto* t = msgpanel->get_component<ui::Text>()) t->text = message_;
        msgpanel->set_active(true);
        message_until_ = now + 3;
    }
    // A message_until_ of 0 means no message is waiting to be hidden.
    if (message_until_ > 0 && now >= message_until_) {
        message_until_ = 0;
        if (msgpanel) msgpanel->set_active(false);
    }
    // Must be stored before the return below, or leaving the zone would go unnoticed and the next
    // entry would not count as new.
    was_inside_ = inside;
    // Uses the current state, not the entry, so a player already waiting inside wins as soon as
    // enough guards are down.
    if (!inside || !open) return;
    iscomp = true;
    // This same pass set the objective above, and iscomp stops later passes from clearing it.
    kit.clear_objective();
    if (auto* gm = manager_for(*this)) gm->levelcomplete();
}

// ---- scripted actor --------------------------------------------------------------------------

void CivilController::describe(engine::Describer<CivilController>& d) {
    d.field("MoveTowords", &CivilController::travelling)
        .field("speed", &CivilController::speed)
        .field("Distance", &CivilController::arrival_distance)
        .field("MoveToW", &CivilController::destination)
        .field("helicopp", &CivilController::helicopter_body)
        .field("miness", &CivilController::mines)
        .field("maxfire", &CivilController::fire_effect)
        .field("msgpanel", &CivilController::msgpanel);
    // These strings are what invoke() and start_coroutine() are given, as with "cammm" for
    // show_mines(), so a rename here must be made at those calls too.
    d.method("CivMove", &CivilController::start_travelling)
        .method("cammm", &CivilController::show_mines)
        .method("rgdoff", &CivilController::release);
    d.routine("setmsg", &CivilController::show_message)
        .routine("setoff", &CivilController::complete_after_release);
}

void CivilController::start() {
    // A level with an actor starts unhalted, whatever the scene before left behind.
    world().set_time_scale(1);
    // The panel is hidden after a wait in scaled seconds, which is why the time scale is set
    // running first.
    start_coroutine("setmsg");
    // A second actor in the same world leaves the handle with the first.
    if (!inst.in(world())) inst = this;
    // Replaces whatever body the field held with the one on this object, or null if it has none.
    helicopter_body = game_object().get_component<physics::Rigidbody>();
    travelling = true;
}

void CivilController::on_destroy() {
    // The actor destroys itself after its release; a dangling handle would outlive it.
    inst.withdraw(this);
}

void CivilController::update() {
    if (!travelling) return;
    if (!destination) {
        device::log("CivilController on \"" + game_object().name() +
                    "\": no MoveToW; not travelling");
        travelling = false;
        return;
    }
    const engine::Vec3 here = transform().position();
    const engine::Vec3 target = destination->transform().position();
    const engine::Vec3 gap = target - here;
    const float length = gap.length();
    // A negative speed gives a step of 0, so the actor stands still instead of backing away.
    const float step = std::max(0.0f, speed * static_cast<float>(world().time().delta_time));
    // With 10 units to go and a step of 2, it moves by 0.2 of the gap. When the step covers the
    // rest it lands exactly on the target, which avoids overshooting and a division by zero.
    transform().set_position(length <= step || length <= 0 ? target : here + gap * (step / length));

    // Measured after the move, so arrival counts in the same frame. An arrival_distance of 0 can
    // still be met, because the last step lands on the target itself.
    if (engine::distance(transform().position(), target) <= static_cast<float>(arrival_distance)) {
        // Ends the travel so that show_mines() is scheduled once per trip, not on every frame
        // spent near the target.
        travelling = false;
        invoke("cammm", kArrivalDelay);
    }
}

void CivilController::start_travelling() {
    travelling = true;
}

void CivilController::show_mines() {
    if (mines) mines->set_active(true);
}

// Only the fall needs a Rigidbody; without one the fire effect and the delayed completion still go
// ahead, so the level can end.
void CivilController::release() {
    if (helicopter_body) {
        helicopter_body->use_gravity = true;
        helicopter_body->add_force({0, 2, 3}, physics::ForceMode::Force);
    } else {
        device::log("CivilController on \"" + game_object().name() + "\": no Rigidbody to release");
    }
    if (fire_effect) fire_effect->set_active(true);
    start_coroutine("setoff");
}

engine::Routine CivilController::show_message() {
    if (msgpanel) msgpanel->set_active(true);
    co_await engine::wait_seconds(kMessageTime);
    if (msgpanel) msgpanel->set_active(false);
}

engine::Routine CivilController::complete_after_release() {
    co_await engine::wait_seconds(kReleaseDelay);
    // Reports first and destroys last, because this routine and the name used in the log line both
    // belong to the object being destroyed.
    if (auto* gm = manager_for(*this)) gm->levelcomplete();
    world().destroy(&game_object());
}

// ---- hideable object -------------------------------------------------------------------------

void HideableBody::describe(engine::Describer<HideableBody>& d) {
    d.field("remove", &HideableBody::remove);
    d.method("terror", &HideableBody::terror);
}

void HideableBody::start() {
    // The first body to run in this world keeps the handle; later ones can still be hidden through
    // their own terror().
    if (!instance.in(world())) instance = this;
}

void HideableBody::on_destroy() {
    instance.withdraw(this);
}

void HideableBody::terror() {
    remove = false;
    // The object is switched off, not destroyed, so the handle is not withdrawn here and can still
    // reach it.
    game_object().set_active(false);
}

// ---- edge-climb trigger ----------------------------------------------------------------------

void EdgeClimbTriggerActivate::describe(engine::Describer<EdgeClimbTriggerActivate>& d) {
    d.field("triggerToActivate", &EdgeClimbTriggerActivate::activation_trigger);
}

void EdgeClimbTriggerActivate::on_trigger_enter(const engine::Contact&) {
    // The contact is ignored, so anything that enters will do. This class does not disable the
    // trigger again, and later entries just repeat the same setting.
    if (activation_trigger) activation_trigger->set_enabled(true);
}

}  // namespace game
