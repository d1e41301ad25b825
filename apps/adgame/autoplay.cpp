#include "apps/adgame/autoplay.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/mission/game_manager.hpp"
#include "platform/device/log.hpp"
#include "platform/engine/world.hpp"
#include "platform/input/controls.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/shooter/shooter.hpp"

namespace adgame {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kWalkBeyond = 10.0f;  // metres to the target beyond which the pilot walks
constexpr float kWalkWithin = 30.0f;  // degrees of heading error below which walking is safe
constexpr float kAimHeight = 1.2f;    // chest height above an enemy's feet

float degrees(float radians) {
    return radians * 180.0f / kPi;
}

// Heading of a horizontal direction, degrees from +z toward +x.
float heading(engine::Vec3 v) {
    return degrees(std::atan2(v.x, v.z));
}

float wrap180(float a) {
    while (a > 180.0f) a -= 360.0f;
    while (a < -180.0f) a += 360.0f;
    return a;
}

shooter::FPSPlayer* live_player(engine::World& w) {
    auto* p = w.find_object_of_type<shooter::FPSPlayer>();
    return p && !p->dead() && !p->restarting() ? p : nullptr;
}

}  // namespace

MissionState mission_state(engine::World& world) {
    auto* gm = game::GameManager::Instance.get();
    if (!gm || gm->game_object().destroyed()) return MissionState::None;
    if (gm->levelfaile && gm->levelfaile->active_self()) return MissionState::Failed;
    if (gm->levevcompletee && gm->levevcompletee->active_self()) return MissionState::Complete;
    (void)world;
    return MissionState::Playing;
}

int mission_level(engine::World& world) {
    return mission_state(world) == MissionState::None ? 0 : game::GameManager::LevelIndex;
}

Autopilot::Autopilot(engine::World& world) : world_(world) {
    // Set at the end of a frame, the controls are latched at the start of the next one.
    hook_ = world_.add_frame_hook(engine::FramePhase::End, [this](engine::World&) {
        if (enabled_) steer();
    });
}

Autopilot::~Autopilot() {
    world_.remove_frame_hook(hook_);
}

void Autopilot::set_enabled(bool on) {
    if (enabled_ && !on) release_controls();
    enabled_ = on;
}

void Autopilot::hold(const char* button, bool on, bool& held) {
    if (on == held) return;
    auto& in = world_.service<input::Controls>().scripted();
    if (on)
        in.press(button);
    else
        in.release(button);
    held = on;
}

void Autopilot::release_controls() {
    auto& in = world_.service<input::Controls>().scripted();
    in.set_axis("Mouse X", 0);
    in.set_axis("Mouse Y", 0);
    hold("Forward", false, walking_);
    hold("Right", false, strafing_);
}

void Autopilot::steer() {
    const MissionState state = mission_state(world_);
    if (state != MissionState::Playing) {
        if (steering_ && state != MissionState::None) {
            MissionResult r;
            r.level = game::GameManager::LevelIndex;
            r.won = state == MissionState::Complete;
            r.seconds = world_.time().time - mission_started_;
            results_.push_back(r);
            device::log("autoplay: level " + std::to_string(r.level) + (r.won ? " won" : " lost"));
        }
        if (steering_) release_controls();
        steering_ = false;
        return;
    }
    auto& in = world_.service<input::Controls>().scripted();
    shooter::FPSPlayer* player = live_player(world_);
    if (!steering_) {
        steering_ = true;
        mission_started_ = world_.time().time;
        device::log("autoplay: playing level " + std::to_string(game::GameManager::LevelIndex));
        // The shop lists weapons from cheapest to dearest: draw the last one owned.
        if (auto* rack = player ? player->weapons() : nullptr) {
            int best = -1;
            for (std::size_t i = 0; i < rack->weapons.size() && i < 9; ++i)
                if (rack->weapons[i] && rack->weapons[i]->owned) best = static_cast<int>(i);
            if (best > 0) in.tap("Select Weapon " + std::to_string(best + 1));
        }
    }
    if (!player || !player->camera || world_.time_scale() == 0) {
        release_controls();
        return;
    }
    const engine::Vec3 eye = player->camera->transform().position();

    shooter::EnemyAI* target = nullptr;
    float best = std::numeric_limits<float>::max();
    for (auto* e : world_.find_objects_of_type<shooter::EnemyAI>()) {
        if (e->dead()) continue;
        engine::Vec3 d = e->transform().position() - eye;
        float dist = d.x * d.x + d.z * d.z;
        if (dist < best) {
            best = dist;
            target = e;
        }
    }
    if (!target) {  // nothing left to shoot: the completion is on its way
        release_controls();
        return;
    }

    const engine::Vec3 aim = target->transform().position() + engine::Vec3{0, kAimHeight, 0} - eye;
    const engine::Vec3 forward = player->camera->transform().forward();
    const float flat = std::sqrt(aim.x * aim.x + aim.z * aim.z);
    const float yaw_error = wrap180(heading(aim) - heading(forward));
    const float elevation = degrees(std::atan2(aim.y, flat));
    const float current = degrees(std::asin(std::clamp(forward.y, -1.0f, 1.0f)));
    const float per_unit = player->look_speed > 0 ? player->look_speed : 1.0f;
    // One frame's look input turns the view by input x look_speed degrees, so this aims
    // within a frame whenever the error is small enough, and turns at full speed otherwise.
    in.set_axis("Mouse X", std::clamp(yaw_error / per_unit, -1.0f, 1.0f));
    in.set_axis("Mouse Y", std::clamp((elevation - current) / per_unit, -1.0f, 1.0f));

    // Something between the view and the target (cover, a bystander): side-step around it
    // while still facing the target, and keep closing in.
    const physics::LayerMask sight =
        physics::kDefaultRaycastLayers & ~physics::LayerMask::of(physics::layer::kPlayer);
    const auto hit = world_.service<physics::PhysicsWorld>().raycast(eye, aim, flat + 5.0f, sight);
    const bool blocked =
        !hit || (hit->object != &target->game_object() &&
                 hit->object->get_component_in_parent<shooter::EnemyAI>() != target);
    const bool walk = (flat > kWalkBeyond || blocked) && std::fabs(yaw_error) < kWalkWithin;
    hold("Forward", walk, walking_);
    hold("Right", blocked && std::fabs(yaw_error) < kWalkWithin, strafing_);
}

}  // namespace adgame
