// Where the modules meet the runner: every component type scene data may name, and every step
// kind scenarios may use. A module that brings either is hooked in here, and nowhere else.

#include "ads/register_ads.hpp"
#include "apps/adgame/ad_steps.hpp"
#include "apps/adgame/game_steps.hpp"
#include "apps/adgame/scenario.hpp"
#include "apps/adgame/screen_steps.hpp"
#include "apps/adgame/session.hpp"
#include "apps/adgame/world_steps.hpp"
#include "game/menus/menus.hpp"
#include "game/menus/widgets.hpp"
#include "game/mission/mission.hpp"
#include "game/mission/motion.hpp"
#include "platform/engine/camera.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/scene_components.hpp"
#include "platform/sdk/audience_network.hpp"
#include "platform/shooter/shooter.hpp"
#include "platform/ui/ui.hpp"

namespace adgame {

void register_all_types() {
    engine::register_engine_types();
    ui::register_ui_types();
    input::register_input_types();
    physics::register_physics_types();
    render::register_render_types();
    sdk::audience::register_audience_types();
    ads::register_ads_types();
    shooter::register_shooter_types();
    game::register_mission_types();
    game::register_motion_types();
    game::register_widget_types();
    game::register_menus_types();
}

StepRegistry default_step_registry() {
    StepRegistry r = StepRegistry::with_builtin_steps();
    register_ad_steps(r);
    register_game_steps(r);
    register_world_steps(r);
    register_screen_steps(r);
    return r;
}

}  // namespace adgame
