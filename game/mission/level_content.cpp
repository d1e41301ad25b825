#include "game/mission/level_content.hpp"

#include "platform/device/log.hpp"
#include "platform/engine/world.hpp"

namespace game {

void LevelContent::describe(engine::Describer<LevelContent>& d) {
    d.field("prefab", &LevelContent::prefab);
}

void LevelContent::awake() {
    if (prefab.empty()) {
        device::log("LevelContent \"" + game_object().name() + "\": no template named");
        return;
    }
    // A template that fails to build leaves the level empty; the world has logged why.
    built_ = world().instantiate_in_scene(prefab.name, &game_object()) != nullptr;
    if (!built_)
        device::log("LevelContent \"" + game_object().name() + "\": template \"" + prefab.name +
                    "\" not built");
}

}  // namespace game
