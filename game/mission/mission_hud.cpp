/*
 * Polls the mission state every frame and writes two HUD lines from it. The current level comes
 * from GameManager; when it changes, the counted group is looked up again and the totals start
 * over. The enemy count is the number of children in that group, and the short objective waits
 * until the long one has been shown and closed.
 */
#include "game/mission/mission_hud.hpp"

#include <algorithm>

#include "game/mission/completion.hpp"
#include "game/mission/game_manager.hpp"
#include "game/mission/objective.hpp"
#include "platform/ui/text.hpp"

namespace game {

void MissionHud::describe(engine::Describer<MissionHud>& d) {
    d.field("enemies_left", &MissionHud::enemies_left).field("objective", &MissionHud::objective);
}

void MissionHud::update() {
    GameManager* gm = GameManager::instance.in(world());
    if (!gm) return;
    // Index 0 counts as no level, as does an index past the end of level_roots.
    const int index = GameManager::level_number.in(world());
    engine::GameObject* level = index > 0 && index < static_cast<int>(gm->level_roots.size())
                                    ? gm->level_roots[static_cast<std::size_t>(index)]
                                    : nullptr;
    if (level != level_) {
        level_ = level;
        group_ = nullptr;
        total_ = 0;
        objective_shown_ = false;
        if (level) {
            if (auto* c = level->get_component_in_children<EnemyCounterScripts>()) {
                group_ = &c->game_object();
                placeholder_ = false;
            } else if (auto* l = level->get_component_in_children<LevelComplete>()) {
                group_ = &l->game_object();
                placeholder_ = true;
            }
        }
    }
    auto text_of = [](engine::GameObject* o) { return o ? o->get_component<ui::Text>() : nullptr; };

    if (ui::Text* t = text_of(enemies_left)) {
        engine::GameObject* g = group_.get();
        int left = g ? static_cast<int>(g->children().size()) : 0;
        // Five children including the placeholder count as 4 enemies.
        if (placeholder_ && left > 0) --left;
        // The total is the highest count seen on this level: 4 at first, then 3 left reads "3 /
        // 4".
        total_ = std::max(total_, left);
        // The text is rebuilt only when a number changes.
        if (left != shown_left_ || total_ != shown_total_) {
            shown_left_ = left;
            shown_total_ = total_;
            t->text = g ? "Enemies left " + std::to_string(left) + " / " + std::to_string(total_)
                        : std::string();
        }
    }
    // The short objective (off in scene data, so its plate is not seen empty) appears once the
    // player has read the long one and pressed OK.
    if (ui::Text* t = text_of(objective);
        t && !objective_shown_ && level &&
        !(gm->objective_panel && gm->objective_panel->active_self())) {
        if (auto* o = level->get_component_in_children<LevelObjective>(true);
            o && o->shown() && world().time_scale() > 0) {
            t->text = o->short_text;
            objective_shown_ = true;
            if (!o->short_text.empty()) objective->set_active(true);
        }
    }
}

}  // namespace game
